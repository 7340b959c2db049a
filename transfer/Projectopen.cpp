/*
 * Builds the project-open dialog from the shared list helpers and keeps the chosen list row in
 * SelectedIndex. Choose fills the list, runs the dialog modally and gives SelectedIndex only when
 * the dialog was accepted, otherwise -1. Each show asked for by the program resets the choice and
 * disables Ok. A selection change enables Ok when a row is selected, and Ok or a double-click on
 * the list's viewport stores the row and accepts.
 */
#include "transfer/Projectopen.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "transfer/SelectionList.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Set by the constructor, and cleared by the destructor only while it still points to that object.
TProjectOpenF* ProjectOpenF = nullptr;

TProjectOpenF::TProjectOpenF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectOpenF"));
    ProjectOpenF = this;
    setWindowFlag(Qt::Tool);
    transfer_ui::SetDialogFont(this);
    resize(440, 280);

    // The list keeps its height at the top and the label below it takes what
    // the buttons leave. (A least height for the label as well made the
    // layout's least height, and so the dialog, 283 pixels high.)
    ProjectListView = transfer_ui::NewProjectList(this);
    ProjectListView->setFixedHeight(225);
    diaLabel = transfer_ui::NewListLabel(this);
    diaOk = transfer_ui::NewDialogButton(this, "diaOk", QStringLiteral("Ok"));
    diaCancel = transfer_ui::NewDialogButton(this, "diaCancel", QStringLiteral("Cancel"));
    diaOk->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(ProjectListView);
    layout->addWidget(diaLabel);
    layout->addLayout(transfer_ui::NewButtonRow(diaCancel, diaOk));

    connect(ProjectListView, &QListWidget::itemSelectionChanged, this,
            &TProjectOpenF::CmSelectTtem);
    // The filter sits on the viewport, where the mouse events arrive, so eventFilter sees
    // double-clicks on items and on the empty area alike.
    ProjectListView->viewport()->installEventFilter(this);
    connect(diaOk, &QPushButton::clicked, this, &TProjectOpenF::CmOk);
    connect(diaCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLanguage();
}

TProjectOpenF::~TProjectOpenF() {
    if (ProjectOpenF == this)
        ProjectOpenF = nullptr;
}

void TProjectOpenF::SetItems(const QStringList& items) {
    transfer_ui::FillProjectList(ProjectListView, items);
}

int TProjectOpenF::Choose(const QStringList& items) {
    SetItems(items);
    // A double-click on the empty area clears the selection before CmDblClick reads it, so an
    // accepted dialog can still give -1 here.
    const int result = platform::CurrentDialogs().ShowModal(*this);
    return result == QDialog::Accepted ? SelectedIndex : -1;
}

int TProjectOpenF::ItemIndex() const {
    return transfer_ui::SelectedItem(ProjectListView);
}

void TProjectOpenF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asked for resets the choice; a spontaneous one, sent by the window
    // system, keeps the selection and Ok's state.
    if (!event->spontaneous())
        CmShow();
}

void TProjectOpenF::CmShow() {
    ApplyLanguage();
    SelectedIndex = -1;
    diaOk->setEnabled(false);
}

void TProjectOpenF::ApplyLanguage() {
    setProperty("charset", LanguageCharset());
    setWindowTitle(Translate(QStringLiteral("Open project from device")));
    diaLabel->setText(Translate(QStringLiteral("Select project to open")));
    diaOk->setText(Translate(QStringLiteral("Ok")));
    diaCancel->setText(Translate(QStringLiteral("Cancel")));
}

void TProjectOpenF::CmSelectTtem() {
    SelectedIndex = ItemIndex();
    diaOk->setEnabled(SelectedIndex >= 0);
}

void TProjectOpenF::CmOk() {
    SelectedIndex = ItemIndex();
    accept();
}

void TProjectOpenF::CmDblClick() {
    SelectedIndex = ItemIndex();
    accept();
}

bool TProjectOpenF::eventFilter(QObject* watched, QEvent* event) {
    if (transfer_ui::IsListDoubleClick(ProjectListView, watched, event)) {
        CmDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
