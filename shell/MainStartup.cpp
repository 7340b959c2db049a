// Bringing the program up: the seven windows, the single-instance guard, the
// start-up sequence on the first timer tick, the settings file, and the valve
// database read at start-up and on "Synchronization of valves".
#include "shell/Main.h"

#include "data/MemoryMap.h"
#include "data/Units.h"
#include "data/ValveDatabase.h"
#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "print/Print.h"
#include "records/Records.h"
#include "shell/Selunit.h"
#include "transfer/Projectopen.h"
#include "transfer/Projectwrite.h"
#include "transfer/Recordopen.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

const char* const TMainF::InstanceName = "Valdrix.0";

namespace {

void EndProcess(int exitCode) {
    // Nothing is left to save at the two places that end the process: no
    // window has been closed and the settings must not be written.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

TMainF::TerminateFunction terminateFunction = &EndProcess;

} // namespace

TMainF::TerminateFunction TMainF::SetTerminateFunction(TerminateFunction function) {
    TerminateFunction previous = terminateFunction;
    terminateFunction = function ? function : &EndProcess;
    return previous;
}

void CreateProgramWindows() {
    new TMainF;
    new TTiskF;
    new TProjectOpenF;
    new TProjectWriteF;
    new TRecordOpenF;
    new TFUnitSel;
    new TRecordsF;
    ConnectRecordsPrinting();
}

void DestroyProgramWindows() {
    delete RecordsF;
    delete FUnitSel;
    delete RecordOpenF;
    delete ProjectWriteF;
    delete ProjectOpenF;
    delete TiskF;
    delete MainF;
}

void TMainF::CmCreate() {
    // The lock is tested and taken in one step; the system releases it when
    // the process ends. A lock that cannot be taken for another reason than a
    // running instance leaves the program unguarded rather than stopping it,
    // and the start-up sequence tells the user so.
    const QString folder = ProgramDataPath();
    const auto state = instanceLock.Acquire(QString::fromLatin1(InstanceName), folder);
    if (state == platform::SingleInstanceLock::State::HeldElsewhere)
        terminateFunction(0);
    if (state == platform::SingleInstanceLock::State::Unguarded)
        lockFailure = {folder, instanceLock.ErrorString()};
}

void TMainF::timerAfterStartTimer() {
    // Only the first tick does anything.
    timerAfterStart->stop();

    static TFix64 device;
    device = TFix64{};
    Fix64Device = &device;

    LoadSettings();
    InitLanguages();
    ApplyLanguage();

    if (lockFailure && lockFailure->folder.isEmpty()) {
        // No home folder: the settings and the valve copy go by their bare
        // names, into the current folder, and nothing guards them.
        ShowBox(TranslateFormat(QStringLiteral("No home folder was found for this user. The "
                                               "settings and the valve copy are kept in the "
                                               "current folder %s"),
                                QDir::currentPath()),
                TranslateCStr(QStringLiteral("K740 User Software")));
    } else if (lockFailure) {
        // Told in the user's language, now that it is loaded.
        QString text = TranslateFormat(
            QStringLiteral("It cannot be checked whether the program already runs on the data "
                           "folder %s. Two programs on one folder overwrite each other's settings"),
            lockFailure->folder);
        if (!lockFailure->reason.isEmpty())
            text += QStringLiteral(":\n") + lockFailure->reason;
        ShowBox(text, TranslateCStr(QStringLiteral("K740 User Software")));
    }

    if (!LoadValveDatabase()) {
        ShowBox(TranslateCStr(QStringLiteral("Connect device and press Ok")),
                TranslateCStr(QStringLiteral("Reading Valves from device")));
        try {
            actReadValves->trigger();
        } catch (...) {
            // Whatever went wrong, the second load decides.
        }
        if (!LoadValveDatabase()) {
            // With more than one instrument attached the read refused: the
            // user learns why, or the next start fails the same way.
            QString text = TranslateCStr(QStringLiteral("Application will be terminated"));
            if (valveReadInstruments > 1)
                text = DeviceErrorText(valveReadInstruments) + QLatin1Char('\n') + text;
            ShowBox(text, TranslateCStr(QStringLiteral("Error reading valves")));
            terminateFunction(-1);
            return;
        }
    }

    FillManufacturers();
    actNewPrj->trigger();
    ProjectEditPending = false;
    BranchEditPending = false;
    EndBranchEdit();
    UpdateHints();
    NewBranchPending = false;
    emit StartupFinished();
}

void TMainF::mSynchronizationofvalvesClick() {
    ShowBox(TranslateCStr(QStringLiteral("Please connect device and switch on. Press Ok.")),
            TranslateCStr(QStringLiteral("Synchronization of valves")));
    const int shownBefore = statusChanges;
    valveReadSucceeded = false;
    valveReadInstruments = 0;
    try {
        actReadValves->trigger();
    } catch (...) {
        // A missing driver library ends the read like a missing instrument.
    }
    if (valveReadSucceeded)
        SetStatus(Translate(QStringLiteral("Done")));
    else if (statusChanges == shownBefore)
        // No instrument: the read said nothing.
        SetStatus(DeviceErrorText(valveReadInstruments));
    // Otherwise the failure the read showed stays the last word.
}

void TMainF::actReadValvesExecute() {
    valveReadSucceeded = false;
    valveReadInstruments = 0;
    if (!Fix64Device)
        return; // before the start-up sequence made the device object
    const ValveReadResult read =
        ReadValveDatabase(*Fix64Device, *this, [this] { FillManufacturers(); });
    // The tables hold the instrument's database even when its files could
    // not be written; the user learns why the copy was not kept.
    valveReadSucceeded = read.taken;
    valveReadInstruments = read.instruments;
    // The database now stands for the firmware it was read from, whoever
    // started the read (start-up, Synchronization of valves, the firmware
    // check): the next firmware check of that instrument reads nothing.
    if (read.taken) {
        LastFirmware = read.firmware;
        ShowNewValveDatabase();
    }
    if (read.taken && !read.saved)
        ShowBox(ValveCopyNotSavedText(read.saveError),
                TranslateCStr(QStringLiteral("Valve database")));
}

bool TMainF::FillManufacturers() {
    // What the page's lists name now, to be found again in the new database.
    const QString manufacturer = diaBranchManufacturer->currentIndex() >= 0
                                     ? diaBranchManufacturer->currentText()
                                     : QString();
    const QString type =
        diaBranchType->currentIndex() >= 0 ? diaBranchType->currentText() : QString();
    ComboBoxList list(diaBranchManufacturer);
    FillManufacturerNames(list);
    // A valve read refills the list while a branch may be on the Branch page;
    // the emptied list would show it without a manufacturer and its Ok would
    // ask for one. A pending edit keeps the user's choice where the new
    // database still has that manufacturer and type, by name: the type list
    // is refilled from the new database too, so that Ok never stores a valve
    // the page did not show. Otherwise the branch's own valve is shown again.
    if (BranchEditPending) {
        const int m = manufacturer.isEmpty() ? -1 : diaBranchManufacturer->findText(manufacturer);
        diaBranchManufacturer->setCurrentIndex(m);
        ComboBoxList types(diaBranchType);
        if (m >= 0)
            FillValveTypes(m, types);
        else
            types.Clear();
        diaBranchType->setCurrentIndex(m < 0 || type.isEmpty() ? -1
                                                               : diaBranchType->findText(type));
    } else if (CurrentBranch >= 0 && CurrentBranch < CurrentProject.header.branchCount) {
        ShowBranchValve(CurrentBranch);
    }
    return true;
}

void TMainF::ShowNewValveDatabase() {
    // The tree names each branch's valve through the database.
    RebuildTree();
    if (CurrentBranch < 0 || CurrentBranch >= CurrentProject.header.branchCount)
        return;
    if (BranchEditPending) {
        // The hints follow the valve the lists name now, or, when the new
        // database has no such valve, the branch's own.
        if (diaBranchType->currentIndex() >= 0)
            SelectValveFromCombos(diaBranchManufacturer->currentIndex(),
                                  diaBranchType->currentIndex());
        else
            SelectBranchValve(CurrentBranch);
        UpdateHints();
    } else if (PageEdit->currentWidget() == TabBranch) {
        // Nothing typed is pending: the page is drawn again from the branch,
        // its hints and presetting rows from the new database.
        ShowBranchPage(CurrentBranch);
    }
}

void TMainF::LoadSettings() {
    try {
        Settings settings;
        LoadSettingsFile(settings);
        FlowUnit = settings.flowUnit;
        PressUnit = settings.pressUnit;
        MarginLeft = settings.marginLeft;
        MarginRight = settings.marginRight;
        MarginTop = settings.marginTop;
        MarginBottom = settings.marginBottom;
        CurrentLanguage = settings.language;
        LastFirmware = settings.lastFirmware;
        // Texts read before this run's first configuration read use the
        // text group of the instrument read last.
        ConfigBlock.textGroup = static_cast<uint16_t>(settings.textGroup);
        DisplayPressure.unit = PressUnit;
        DisplayFlow.unit = FlowUnit;
        settingsRead = true;
    } catch (...) {
        // A settings file that cannot be read leaves the values as they are.
    }
}

void TMainF::SaveSettings() {
    // Members the start-up sequence has not filled yet would overwrite the
    // user's settings with zeros.
    if (!settingsRead)
        return;
    bool saved = false;
    QString reason;
    try {
        Settings settings;
        settings.flowUnit = FlowUnit;
        settings.pressUnit = PressUnit;
        settings.marginLeft = MarginLeft;
        settings.marginRight = MarginRight;
        settings.marginTop = MarginTop;
        settings.marginBottom = MarginBottom;
        settings.language = CurrentLanguage;
        settings.lastFirmware = LastFirmware;
        settings.textGroup = ConfigBlock.textGroup;
        saved = SaveSettingsFile(settings, &reason);
    } catch (...) {
        // Told below like a file that cannot be written.
    }
    // A settings file that cannot be written stops nothing, but the user
    // learns that the next start will not have these settings.
    if (saved)
        return;
    QString text = TranslateFormat(QStringLiteral("The settings could not be saved to the file %s"),
                                   SettingsFilePath());
    if (!reason.isEmpty())
        text += QStringLiteral(":\n") + reason;
    ShowBox(text, TranslateCStr(QStringLiteral("Settings")));
}
