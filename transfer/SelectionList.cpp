/*
 * Builds the icon lists, labels, buttons and button row that the transfer dialogs share, and reads
 * the list's selection and double-clicks for them. The dialogs create their widgets through these
 * functions and fill the list before showing. They then use SelectedItem for the chosen row and
 * IsListDoubleClick in their viewport event filters. Filling leaves no row selected, so each
 * dialog's Ok state starts from its own show handling.
 */
#include "transfer/SelectionList.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace transfer_ui {

namespace {

// The picture of one stored project: a small instrument screen.
QIcon ProjectIcon() {
    // Same size and frame as the record picture, with three lines in place of the chart.
    QPixmap picture(48, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 60, 110), 2));
    painter.setBrush(QColor(200, 215, 245));
    painter.drawRoundedRect(QRectF(4, 2, 40, 28), 4, 4);
    painter.setPen(QPen(QColor(40, 60, 110), 1.5));
    for (int y : {10, 16, 22})
        painter.drawLine(10, y, 38, y);
    return QIcon(picture);
}

} // namespace

QListWidget* NewIconList(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(48, 32));
    // The 140 x 72 grid gives each 48 x 32 icon room for a wrapped caption below it.
    list->setGridSize(QSize(140, 72));
    list->setMovement(QListView::Static);
    // Static items in Adjust mode are laid out again whenever the view is resized, so the grid
    // follows the dialog's width.
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

void FillIconList(QListWidget* list, const QIcon& icon, const QStringList& items) {
    list->clear();
    for (const QString& text : items)
        new QListWidgetItem(icon, text, list);
    list->clearSelection();
    // Row -1 leaves no current item as well as no selected one.
    list->setCurrentRow(-1);
}

QListWidget* NewProjectList(QWidget* parent) {
    QListWidget* list = NewIconList(parent, "ProjectListView");
    QFont font(QStringLiteral("Arial"));
    font.setItalic(true);
    list->setFont(font);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Text, Qt::black);
    list->setPalette(palette);
    return list;
}

void FillProjectList(QListWidget* list, const QStringList& items) {
    static const QIcon icon = ProjectIcon();
    FillIconList(list, icon, items);
}

int SelectedItem(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // With single selection at most one item is selected, and its row is the index.
    return selected.isEmpty() ? -1 : list->row(selected.constFirst());
}

bool IsListDoubleClick(QListWidget* list, const QObject* watched, const QEvent* event) {
    if (watched != list->viewport() || event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // The position is in viewport coordinates, which itemAt expects, since the filter sits on the
    // viewport.
    if (!list->itemAt(mouse->position().toPoint()))
        list->clearSelection();
    // True also on the empty area, so the caller consumes every double-click on the viewport.
    return true;
}

QLabel* NewListLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("diaLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0xDA, 0xE3, 0xFA));
    label->setPalette(palette);
    return label;
}

QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(75, 25);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    button->setFont(font);
    return button;
}

QHBoxLayout* NewButtonRow(QPushButton* cancel, QPushButton* ok) {
    auto* buttons = new QHBoxLayout;
    // The layout has no parent; the caller adds it to its own layout, which then owns it. The
    // stretch pushes the buttons to the right, 8 pixels from the edge.
    buttons->setContentsMargins(0, 0, 8, 4);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    return buttons;
}

void SetDialogFont(QWidget* dialog) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    dialog->setFont(font);
}

} // namespace transfer_ui
