#pragma once
// The main window: the project tree on the left, the Project and Branch edit
// pages on the right, the menus and actions that start every user command, and
// the status bar where every progress and result text appears. Its members hold
// the program's working state: the project's file name and flags, the current
// branch, the display units, the print margins, the instrument slot of the
// project and the last firmware number seen.
#include "data/BranchEdit.h"
#include "data/ValveDatabase.h"
#include "link/StatusSink.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"
#include "transfer/ProjectOnDevice.h"
#include "transfer/SlotWrite.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <optional>

class QAction;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;

class TMainF : public QMainWindow, public StatusSink {
    Q_OBJECT

public:
    // Ends the process with an exit code: at once for a second instance, and
    // when the valve database can be neither loaded nor read at start-up.
    using TerminateFunction = void (*)(int exitCode);

    explicit TMainF(QWidget* parent = nullptr);
    ~TMainF() override;

    // Replaces the function that ends the process (tests record the code
    // instead); nullptr restores the real one. Returns the previous one.
    static TerminateFunction SetTerminateFunction(TerminateFunction function);

    // The name of the single-instance lock.
    static const char* const InstanceName; // "Valdrix.0"

    // Working state.
    QString ProjectFileName;
    bool IsNewProject = false;
    bool IsFromDevice = false;
    bool HasFileName = false;
    QString ScratchText;
    int32_t FlowUnit = 0;
    int32_t PressUnit = 0;
    int32_t CurrentBranch = 0;
    QString PrintLine;
    int32_t MarginTop = 0;
    int32_t MarginBottom = 0;
    int32_t MarginLeft = 0;
    int32_t MarginRight = 0;
    bool ProjectEditPending = false;
    bool BranchEditPending = false;
    bool UpdatingControls = false;
    bool NewBranchPending = false;
    int32_t DeviceSlot = 0;
    // What the program believes DeviceSlot holds of this project, and what it
    // keeps of its writes for the project's next save. Whatever replaces the
    // project starts it anew.
    ProjectOnDevice OnDevice;
    int32_t LastFirmware = 0;
    // The path of the valve-database file opened last is kept with the valve
    // database (ValveFilePath in data/ValveDatabase.h).

    // Controls, each with its own name as objectName.
    QWidget* Panel1 = nullptr;
    QTreeWidget* PrjTree = nullptr;
    QWidget* diaPanelBo = nullptr;
    QLabel* diaVersion = nullptr;
    QPushButton* Button1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QTabWidget* PageEdit = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusLabel = nullptr; // the status bar's one text

    // Project page.
    QWidget* TabPrj = nullptr;
    QLabel* diaProjectProperties = nullptr;
    QLabel* diaPrjNameCapt = nullptr;
    QLineEdit* diaProjectName = nullptr;
    QLabel* diaPrjDateCapt = nullptr;
    QLineEdit* diaDate = nullptr;
    QFrame* diaSaveChangesPrj = nullptr;
    QLabel* diaPrjConfirm = nullptr;
    QPushButton* diaCancel = nullptr;
    QPushButton* diaOk = nullptr;

    // Branch page.
    QWidget* TabBranch = nullptr;
    QLabel* diaBranchProperties = nullptr;
    QLabel* diaBranchNameCapt = nullptr;
    QLineEdit* diaBranchName = nullptr;
    QLabel* diaBranchManCapt = nullptr;
    QComboBox* diaBranchManufacturer = nullptr;
    QLabel* diaBranchTypeCapt = nullptr;
    QComboBox* diaBranchType = nullptr;
    QLabel* diaBranchReqFlowCapt = nullptr;
    QLineEdit* diaBranchRequestedFlow = nullptr;
    QLabel* diaBranchRequestedFlowHint = nullptr;
    QLabel* diaBranchInitialFlowCapt = nullptr;
    QLineEdit* diaBranchInitialFlow = nullptr;
    QLabel* diaBranchInitialFlowHint = nullptr;
    QLabel* diaBranchFinalFlowCapt = nullptr;
    QLineEdit* diaBranchFinalFlow = nullptr;
    QLabel* diaBranchFinalFlowHint = nullptr;
    QLabel* diaBranchInitialPressureCapt = nullptr;
    QLineEdit* diaBranchInitialPressure = nullptr;
    QLabel* diaBranchInitialPressureHint = nullptr;
    QLabel* diaBranchFinalPressureCapt = nullptr;
    QLineEdit* diaBranchFinalPressure = nullptr;
    QLabel* diaBranchFinalPressureHint = nullptr;
    QLabel* diaBranchInitialPresettingCapt = nullptr;
    QLineEdit* diaBranchInitialPresetting = nullptr;
    QLabel* diaBranchInitialPresettingHint = nullptr;
    QLabel* diaBranchFinalPresettingCapt = nullptr;
    QLineEdit* diaBranchFinalPresetting = nullptr;
    QLabel* diaBranchFinalPresettingHint = nullptr;
    QFrame* diaSaveChangesBranch = nullptr;
    QLabel* diaBranchConfirm = nullptr;
    QPushButton* diaBrCancel = nullptr;
    QPushButton* diaBrOk = nullptr;

    // Main menu.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* mFile = nullptr;
    QAction* mPCProjects = nullptr;
    QAction* mNewPrj = nullptr;
    QAction* mOpenPrj = nullptr;
    QAction* mSave = nullptr;
    QAction* mSaveAsPrj = nullptr;
    QAction* mProjects = nullptr;
    QAction* mOpenPrjFromDevice = nullptr;
    QAction* mSaveProjectToDevice = nullptr;
    QAction* mSaveAsProjectToDevice = nullptr;
    QAction* mRecords = nullptr;
    QAction* mOpenRec = nullptr;
    QAction* mOpenRecordFromDevice = nullptr;
    QAction* mExit = nullptr;
    QMenu* mEdit = nullptr;
    QAction* mAddBranch = nullptr;
    QAction* mDeleteBranch = nullptr;
    QAction* mMoveBranchUp = nullptr;
    QAction* mMoveBranchDown = nullptr;
    QMenu* mPrint2 = nullptr;
    QAction* mSetupPrinter = nullptr;
    QAction* mSetupPage = nullptr;
    QAction* mPrint = nullptr;
    QMenu* mOptions = nullptr;
    QAction* mUnits = nullptr;
    QAction* mLanguage = nullptr;
    QAction* mSynchronizationofvalves = nullptr;

    // Context menu of the project tree.
    QMenu* PopupMenu1 = nullptr;
    QAction* mAddBranch2 = nullptr;
    QAction* mDeleteBranch2 = nullptr;
    QAction* mMoveBranchUp2 = nullptr;
    QAction* mMoveBranchDown2 = nullptr;

    // Actions.
    QObject* ActionList1 = nullptr;
    QAction* actNewPrj = nullptr;
    QAction* actOpenPrjFile = nullptr;
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actReadProject = nullptr;
    QAction* actSaveProjectK740 = nullptr;
    QAction* actSaveAsProjectK740 = nullptr;
    QAction* actOpenRecordFile = nullptr;
    QAction* actReadRecords = nullptr;
    QAction* actAddBranch = nullptr;
    QAction* actDeleteBranch = nullptr;
    QAction* actMoveBranchUp = nullptr;
    QAction* actMoveBranchDown = nullptr;
    QAction* actUnits = nullptr;
    QAction* actLanguage = nullptr;
    QAction* actReadValves = nullptr;
    QAction* actExit = nullptr;

    // The project file dialogs, the printer and page set-up, and the
    // start-up timer.
    platform::FileDialogOptions OpenDialog1;
    platform::FileDialogOptions SaveDialog1;
    platform::PageSetupOptions PageSetupDialog1;
    QTimer* timerAfterStart = nullptr;

    // Status text.
    void SetStatus(const QString& text) override;
    QString StatusText() const override;

    // Caption and enabled states.
    void UpdateCaptionAndActions();
    void EnableMenus(bool enable);

    // Whether the project's file, and its instrument slot, hold an older
    // version of the project than the one confirmed in the editor, or one
    // not known. Each place has its own state: a save to one leaves the
    // other's as it was. They follow from the content alone: no edit
    // command has to remember to mark the project.
    bool FileNeedsSaving() const;
    bool DeviceNeedsSaving() const;
    // The project has changes that a place it lives in does not hold.
    bool IsModified() const { return FileNeedsSaving() || DeviceNeedsSaving(); }
    // The confirmed project as a place holds it: the header and the branches,
    // without a branch added and not yet confirmed.
    QByteArray ConfirmedContent() const;
    // A save has written the confirmed project to the place whose copy is
    // given.
    void MarkSaved(QByteArray& copy);
    // What the project's file holds, as the project was made, opened from
    // there or last saved there; empty when not known: the file is then
    // behind whatever the editor holds. What its instrument slot holds is
    // kept by OnDevice.
    QByteArray FileCopy;

    // Start-up.
    void CmCreate();
    void timerAfterStartTimer();
    void mSynchronizationofvalvesClick();
    void actReadValvesExecute();

    // Settings file.
    void LoadSettings();
    void SaveSettings();

    // Project files.
    void actNewPrjExecute();
    void actOpenPrjFileExecute();
    // Makes the project just read into CurrentProject the editor's: the tree,
    // its first branch and the Project page, neither new nor modified. With
    // `listed`, the slot header it was read under, it comes from the
    // instrument; without, from its file.
    void ShowOpenedProject(const ProjectHeader* listed = nullptr);
    void actSaveExecute();
    void actSaveAsExecute();
    // Writes the project to `fileName`; on failure the status and
    // a box say so, with the system's reason, and false is returned.
    bool SaveToFile(const QString& fileName);

    // Ask-to-save, closing, printer and page set-up.
    // False when the user backed out (Cancel) or a save the user asked for
    // did not happen: the command that asked goes no further.
    bool AskSaveProject();
    // False when the window is to stay open.
    bool CmClose();
    // Settles the pending page edits, as the user answers "Confirm changes ?":
    // Yes runs the page's Ok with its checks, No its Cancel. False when one
    // stays pending (a check refused, or the user chose Cancel): the command
    // that asked goes no further. Every command that saves the project
    // somewhere or replaces it runs this first, so that no save sees a
    // pending edit and no typed edit is dropped unasked.
    bool EndPendingEdits();
    void mExitClick();
    void actExitExecute();
    void mSetupPrinterClick();
    void mSetupPageClick();

    // Language and units.
    void ApplyLanguage();
    void actLanguageExecute();
    void actUnitsExecute();

    // The project tree and the edit pages.
    void RebuildTree();
    void ShowProjectPage();
    void ShowBranchPage(int branch);
    // Selects the branch's valve in the manufacturer and type lists.
    void ShowBranchValve(int branch);
    bool FillManufacturers();
    // Draws the tree and the Branch page again after the valve database was
    // read: names, hints and presetting rows of the new database.
    void ShowNewValveDatabase();
    void CmVyberPol();
    void ShowBranchPosition();

    // Editing on the pages: the pending edits with their confirm panels, the
    // checks of the two Ok buttons, the range hints and the date stamp.
    void CmChangePrj();
    void CmChangeBranch();
    void BeginProjectEdit();
    void EndProjectEdit();
    void BeginBranchEdit();
    void EndBranchEdit();
    void diaOkClick();
    void diaCancelClick();
    void diaBrOkClick();
    void diaBrCancelClick();
    void diaBranchManufacturerChange();
    void diaBranchTypeChange();
    void UpdateHints();
    void StampProjectDate();
    // A mouse press on PageEdit at x, y in PageEdit's coordinates. True when
    // the press is eaten and goes no further.
    bool CmBranchActivate(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // Branch list commands.
    void actAddBranchExecute();
    void actDeleteBranchExecute();
    void actMoveBranchUpExecute();
    void actMoveBranchDownExecute();

    // Instrument, print and records commands.
    void Button1Click();
    void actReadProjectExecute();
    void actSaveProjectK740Execute();
    // Writes the project back into its slot; false when a write was due and
    // did not happen (the instrument failed or no longer counts the slot).
    bool SaveProjectToDevice();
    // Takes the outcome of a write of the project into an instrument slot:
    // where the project lives, what that slot is known to hold, and the box
    // for a slot left part-written. `caption` is the command's.
    void TakeSlotWrite(const SlotWrite& write, const QString& caption);
    void actSaveAsProjectK740Execute();
    void actOpenRecordFileExecute();
    void actReadRecordsExecute();
    void CmProjektPrint();
    // The firmware check before an instrument read (see transfer/Firmware.h),
    // with this window's status, LastFirmware and valve database read.
    void CheckDeviceFirmware();

    // The print line operations: they build PrintLine and add the lines to
    // the print preview's memo (see print/PrintLines.h).
    void PrintAddLine(const QString& text);
    void PrintNewLine();
    void PrintLabel(const QString& text);
    void PrintField(const QString& text);
    void PrintRightField(const QString& text);
    void PrintPageBreak();
    static QString PadLeft(const QString& text);

signals:
    // Every status text as it is shown.
    void StatusShown(const QString& text);
    // The start-up sequence has ended and the window is idle.
    void StartupFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    // Lowers the edit pages' least size where the screen is smaller than the
    // window's least size with `frame` around it.
    void FitLeastSizeToScreen(QMargins frame);
    void BuildProjectPage();
    void BuildBranchPage();
    void BuildActions();
    void BuildMenus();
    // Sets the translatable captions of the menus, labels and tabs from one
    // table: `translate` gives the text shown for a source text.
    void SetCaptions(QString (*translate)(const QString&));
    // Wires the tree and the edit pages to their handlers.
    void ConnectEditor();
    // Shows `page`'s tab and makes it the active page; hides the other tab.
    void ActivatePage(QWidget* page);
    // A failed check of an Ok button: focus on the control, the message box.
    void RefuseField(QWidget* control, const QString& message);
    // The control of an edit page that holds `field`.
    QWidget* BranchFieldControl(EditField field) const;
    // What the Branch page's controls hold now.
    BranchEntry BranchPageEntry() const;
    QAction* NewAction(const char* name, const QString& text, void (TMainF::*handler)());
    // A menu item without text; SetCaptions gives it its text.
    QAction* NewMenuItem(QMenu* menu, const char* name);
    QAction* NewMenuItem(QMenu* menu, const char* name, QAction* action);
    QAction* NewMenuItem(QMenu* menu, const char* name, void (TMainF::*handler)());
    // The fifteen main-menu items that a pending page edit disables.
    QList<QAction*> EditSensitiveItems() const;
    // A Yes/No question and an OK box, with their translated text and caption.
    bool AskYes(const QString& text, const QString& caption);
    // A Yes/No/Cancel question; closing it without a button answers Cancel.
    platform::DialogAnswer AskYesNoCancel(const QString& text, const QString& caption);
    void ShowBox(const QString& text, const QString& caption);

    platform::SingleInstanceLock instanceLock;
    // Why the single-instance lock could not be taken, when it could not.
    struct LockFailure {
        QString folder;
        QString reason;
    };
    std::optional<LockFailure> lockFailure;
    // Whether the settings were read: a close before the start-up sequence
    // read them has nothing of the user's to store.
    bool settingsRead = false;
    // Whether the last valve read succeeded, and a count of status texts
    // shown, for the end of "Synchronization of valves".
    bool valveReadSucceeded = false;
    int statusChanges = 0;
    // The instruments the last valve read counted (it reads only from one).
    uint32_t valveReadInstruments = 0;
};

// A drop-down list of the edit pages as the valve database fills it. Like a
// list refilled by the user's own hand, it has no item selected afterwards.
class ComboBoxList : public TextList {
public:
    explicit ComboBoxList(QComboBox* box) : box(box) {}
    void Clear() override;
    void AddItem(const QString& text) override;

private:
    QComboBox* box;
};

// The program's main window.
extern TMainF* MainF;

// Creates the program's seven windows in their order: the main window (which
// ends the process when another instance runs), the print preview, the three
// instrument selection dialogs, the unit dialog and the records window.
void CreateProgramWindows();
// Destroys them again, last first, once the event loop has ended.
void DestroyProgramWindows();
// Gives the records window's table print the main window's print line
// operations and the print preview.
void ConnectRecordsPrinting();
