/*
 * Builds the record-open dialog the same way as the project-open one, with its own chart icon, a
 * fixed size and its own fonts. Choose fills the list, runs the dialog modally and returns
 * SelectedIndex only when the dialog was accepted, otherwise -1. Each show asked for by the
 * program resets SelectedIndex to -1 and disables Ok. Selecting a row enables Ok, and Ok or a
 * double-click on the viewport stores the row and accepts, so a double-click on the empty area
 * accepts with -1.
 */
#include "transfer/Recordopen.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "platform/Widgets.h"
#include "transfer/SelectionList.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TRecordOpenF* RecordOpenF = nullptr;

namespace {

// The picture of one stored record: a small chart.
QIcon RecordIcon() {
    // 48 x 32 matches the icon size NewIconList sets, so the picture is shown unscaled.
    QPixmap picture(48, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 110), 2));
    painter.setBrush(QColor(200, 215, 245));
    painter.drawRoundedRect(QRectF(4, 2, 40, 28), 4, 4);
    painter.setPen(QPen(QColor(20, 110, 40), 1.5));
    // The rising and falling line inside the frame is what tells this picture from the project
    // one.
    painter.drawPolyline(QPolygonF({{9, 24}, {17, 15}, {25, 19}, {33, 9}, {39, 12}}));
    return QIcon(picture);
}

} // namespace

TRecordOpenF::TRecordOpenF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordOpenF"));
    RecordOpenF = this;
    setWindowFlag(Qt::Tool);
    transfer_ui::SetDialogFont(this);
    // A fixed border: the dialog cannot be resized.
    setFixedSize(442, 300);

    // The list and the buttons are in plain Arial of 12 pixels, the list's
    // captions italic.
    const QFont plain = platform::PixelFont(QStringLiteral("Arial"), 12, false);
    RecordListView = transfer_ui::NewIconList(this, "RecordListView");
    QFont italic = plain;
    italic.setItalic(true);
    // Setting the font here replaces the bold dialog font the list would take from its parent.
    RecordListView->setFont(italic);
    RecordListView->setFixedHeight(241);
    diaLabel = transfer_ui::NewListLabel(this);
    diaOk = transfer_ui::NewDialogButton(this, "diaOk", QStringLiteral("Ok"));
    diaCancel = transfer_ui::NewDialogButton(this, "diaCancel", QStringLiteral("Cancel"));
    // These replace the 13-pixel font NewDialogButton gave the buttons.
    diaOk->setFont(plain);
    diaCancel->setFont(plain);
    diaOk->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(RecordListView);
    layout->addWidget(diaLabel);
    layout->addLayout(transfer_ui::NewButtonRow(diaCancel, diaOk));

    connect(RecordListView, &QListWidget::itemSelectionChanged, this, &TRecordOpenF::CmSelectItem);
    RecordListView->viewport()->installEventFilter(this);
    connect(diaOk, &QPushButton::clicked, this, &TRecordOpenF::diaOkClick);
    connect(diaCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLanguage();
}

TRecordOpenF::~TRecordOpenF() {
    if (RecordOpenF == this)
        RecordOpenF = nullptr;
}

void TRecordOpenF::SetItems(const QStringList& items) {
    // Built once, on the first call, and shared by every later fill.
    static const QIcon icon = RecordIcon();
    transfer_ui::FillIconList(RecordListView, icon, items);
}

int TRecordOpenF::Choose(const QStringList& items) {
    SetItems(items);
    const int result = platform::CurrentDialogs().ShowModal(*this);
    return result == QDialog::Accepted ? SelectedIndex : -1;
}

int TRecordOpenF::ItemIndex() const {
    return transfer_ui::SelectedItem(RecordListView);
}

void TRecordOpenF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CmShow();
}

void TRecordOpenF::CmShow() {
    ApplyLanguage();
    SelectedIndex = -1;
    // Ok stays disabled until CmSelectItem sees a selected row.
    diaOk->setEnabled(false);
}

void TRecordOpenF::ApplyLanguage() {
    setProperty("charset", LanguageCharset());
    setWindowTitle(Translate(QStringLiteral("Open record from device")));
    diaLabel->setText(Translate(QStringLiteral("Select record to open")));
    diaOk->setText(Translate(QStringLiteral("Ok")));
    diaCancel->setText(Translate(QStringLiteral("Cancel")));
}

void TRecordOpenF::CmSelectItem() {
    SelectedIndex = ItemIndex();
    diaOk->setEnabled(SelectedIndex >= 0);
}

void TRecordOpenF::diaOkClick() {
    SelectedIndex = ItemIndex();
    accept();
}

void TRecordOpenF::CmDblClick() {
    // On the empty area the selection was cleared first, so this stores -1 and Choose returns -1
    // despite the accept.
    SelectedIndex = ItemIndex();
    accept();
}

bool TRecordOpenF::eventFilter(QObject* watched, QEvent* event) {
    if (transfer_ui::IsListDoubleClick(RecordListView, watched, event)) {
        CmDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
