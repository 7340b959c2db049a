#include "transfer/Recordopen.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "transfer/SelectionList.h"

#include <QEvent>
#include <QHBoxLayout>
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
    QPixmap picture(48, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 110), 2));
    painter.setBrush(QColor(200, 215, 245));
    painter.drawRoundedRect(QRectF(4, 2, 40, 28), 4, 4);
    painter.setPen(QPen(QColor(20, 110, 40), 1.5));
    painter.drawPolyline(QPolygonF({{9, 24}, {17, 15}, {25, 19}, {33, 9}, {39, 12}}));
    return QIcon(picture);
}

QFont ArialPixels(int pixels, bool bold, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

TRecordOpenF::TRecordOpenF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordOpenF"));
    RecordOpenF = this;
    setWindowFlag(Qt::Tool);
    setFont(ArialPixels(12, true));
    resize(442, 300);

    RecordListView = new QListWidget(this);
    RecordListView->setObjectName(QStringLiteral("RecordListView"));
    RecordListView->setViewMode(QListView::IconMode);
    RecordListView->setIconSize(QSize(48, 32));
    RecordListView->setGridSize(QSize(140, 72));
    RecordListView->setMovement(QListView::Static);
    RecordListView->setResizeMode(QListView::Adjust);
    RecordListView->setWordWrap(true);
    RecordListView->setSelectionMode(QAbstractItemView::SingleSelection);
    RecordListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RecordListView->setFont(ArialPixels(12, false, true));
    RecordListView->setFixedHeight(241);

    diaLabel = new QLabel(this);
    diaLabel->setObjectName(QStringLiteral("diaLabel"));
    diaLabel->setAlignment(Qt::AlignCenter);
    diaLabel->setTextFormat(Qt::PlainText);
    diaLabel->setAutoFillBackground(true);
    QPalette palette = diaLabel->palette();
    palette.setColor(QPalette::Window, QColor(0xDA, 0xE3, 0xFA)); // 16442330
    diaLabel->setPalette(palette);

    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(75, 25);
        b->setFont(ArialPixels(12, false));
        return b;
    };
    diaOk = button("diaOk", QStringLiteral("Ok"));
    diaCancel = button("diaCancel", QStringLiteral("Cancel"));
    diaOk->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 8, 4);
    buttons->addStretch();
    buttons->addWidget(diaCancel);
    buttons->addWidget(diaOk);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(RecordListView);
    layout->addWidget(diaLabel);
    layout->addLayout(buttons);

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
    static const QIcon icon = RecordIcon();
    RecordListView->clear();
    for (const QString& text : items)
        new QListWidgetItem(icon, text, RecordListView);
    RecordListView->clearSelection();
    RecordListView->setCurrentRow(-1);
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
