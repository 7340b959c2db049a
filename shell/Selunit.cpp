/*
 * Shows a small tool dialog with two drop-down lists, one for the flow unit and one for the
 * pressure unit, and keeps the picked list positions in the public fields FlowUnit and PressUnit.
 * Each time the dialog is shown, showEvent calls CmShow, which selects the items from those
 * fields. Each pick the user makes is written straight back to its field by the activated
 * handlers, before OK or Cancel is pressed. Each window activation re-translates the texts through
 * ApplyLanguage, and the constructor and destructor keep the global FUnitSel pointing at the live
 * instance.
 */
#include "shell/Selunit.h"

#include "lang/Lang.h"
#include "platform/CutLabel.h"
#include "platform/Widgets.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

// Set by the constructor; the destructor clears it only while it still points at the instance
// being destroyed.
TFUnitSel* FUnitSel = nullptr;

namespace {

// The units as the lists name them; item k is unit k. These are fixed texts,
// never translated.
const char* const FlowUnitItems[] = {"m3/s", "m3/min", "m3/h",    "l/s",  "l/min",
                                     "l/h",  "gal/s",  "gal/min", "gal/h"};
// Order is the contract with PressUnit: item k stands for value k, so valid values run 0 .. 10
// here and 0 .. 8 for the flow list.
const char* const PressureUnitItems[] = {"Pa",  "hPa", "kPa", "MPa",  "mbar", "bar",
                                         "psi", "at",  "mWs", "mmWs", "mmHg"};

QFont PixelFont(int pixels, bool bold) {
    return platform::PixelFont(QStringLiteral("Arial"), pixels, bold);
}

// Selects item `index`, or none when the index is not one of the list's.
void SelectItem(QComboBox* list, int index) {
    // Example: PressUnit 11 or -1 gives -1 on the 11-item pressure list, so no item shows rather
    // than a wrong one.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

} // namespace

TFUnitSel::TFUnitSel(QWidget* parent) : QDialog(parent) {
    FUnitSel = this;
    setObjectName(QStringLiteral("FUnitSel"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Unit selection"));
    setFont(PixelFont(12, true));
    setProperty("charset", 0);
    setFixedSize(312, 149);

    diaFlowUnitCapt = new platform::CutLabel(QStringLiteral("Flow unit"), this);
    diaFlowUnitCapt->setObjectName(QStringLiteral("diaFlowUnitCapt"));
    diaFlowUnitCapt->setGeometry(8, 8, 145, 18);
    diaFlowUnit = new QComboBox(this);
    diaFlowUnit->setObjectName(QStringLiteral("diaFlowUnit"));
    diaFlowUnit->setGeometry(8, 28, 145, 24);
    for (const char* name : FlowUnitItems)
        diaFlowUnit->addItem(QString::fromLatin1(name));

    diaPressUnitCapt = new platform::CutLabel(QStringLiteral("Pressure unit"), this);
    diaPressUnitCapt->setObjectName(QStringLiteral("diaPressUnitCapt"));
    diaPressUnitCapt->setGeometry(159, 8, 145, 18);
    diaPressureUnit = new QComboBox(this);
    diaPressureUnit->setObjectName(QStringLiteral("diaPressureUnit"));
    diaPressureUnit->setGeometry(159, 28, 145, 24);
    for (const char* name : PressureUnitItems)
        diaPressureUnit->addItem(QString::fromLatin1(name));

    // The buttons keep a font of their own whatever the language.
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(136, 113, 80, 28);
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(224, 113, 80, 28);
    for (QPushButton* button : {Cancel, BitBtn2}) {
        button->setFont(PixelFont(13, false));
        // Without auto-default, neither button becomes the dialog's default when it takes focus,
        // so Enter does not press whichever button is focused.
        button->setAutoDefault(false);
    }
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    // Tab order runs Cancel, OK, flow list, pressure list.
    setTabOrder(Cancel, BitBtn2);
    setTabOrder(BitBtn2, diaFlowUnit);
    setTabOrder(diaFlowUnit, diaPressureUnit);

    // Only the user's picks change the fields; CmShow's selection does not.
    connect(diaFlowUnit, &QComboBox::activated, this, &TFUnitSel::CmChangeFlowUnit);
    connect(diaPressureUnit, &QComboBox::activated, this, &TFUnitSel::CmChangePressUnit);
}

TFUnitSel::~TFUnitSel() {
    if (FUnitSel == this)
        FUnitSel = nullptr;
}

void TFUnitSel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base show, so every show reselects from the fields as the caller left them.
    CmShow();
}

bool TFUnitSel::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        CmInLa();
    return QDialog::event(event);
}

void TFUnitSel::CmShow() {
    SelectItem(diaPressureUnit, PressUnit);
    SelectItem(diaFlowUnit, FlowUnit);
}

void TFUnitSel::CmInLa() {
    ApplyLanguage();
}

void TFUnitSel::CmChangeFlowUnit() {
    FlowUnit = diaFlowUnit->currentIndex();
}

void TFUnitSel::CmChangePressUnit() {
    PressUnit = diaPressureUnit->currentIndex();
}

void TFUnitSel::ApplyLanguage() {
    setProperty("charset", LanguageCharset());
    // The captions get the shorter keys "Pressure" and "Flow" rather than the constructor's texts,
    // and the OK button keeps its text.
    setWindowTitle(Translate(QStringLiteral("Unit selection")));
    diaPressUnitCapt->setText(Translate(QStringLiteral("Pressure")));
    diaFlowUnitCapt->setText(Translate(QStringLiteral("Flow")));
    Cancel->setText(Translate(QStringLiteral("Cancel")));
}
