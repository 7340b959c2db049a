/*
 * Builds the save-as dialog: a project list whose selected row picks a slot to overwrite, and a
 * name field for a new slot. SetItems fills the list and records ProjectCount before the dialog is
 * shown. Each show then clears TargetSlot, puts MainProjectName into the field and enables Ok by
 * whether that name is empty. Name edits and selection changes keep Ok's state in step. Ok checks
 * the name's characters, asks before an overwrite and refuses a new slot once ProjectCount has
 * reached MaxProjects, while a double-click accepts only a selected row whose overwrite is
 * confirmed.
 */
#include "transfer/Projectwrite.h"

#include "data/BranchEdit.h"
#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "platform/Widgets.h"
#include "transfer/SelectionList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Set by the constructor, and cleared by the destructor only while it still points to that object.
TProjectWriteF* ProjectWriteF = nullptr;

TProjectWriteF::TProjectWriteF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectWriteF"));
    ProjectWriteF = this;
    setWindowFlag(Qt::Tool);
    transfer_ui::SetDialogFont(this);
    resize(454, 318);

    ProjectListView = transfer_ui::NewProjectList(this);
    // Here the list has a least height and stretch factor 1 in the layout below, so it takes
    // whatever height the dialog gains.
    ProjectListView->setMinimumHeight(233);
    diaLabel = transfer_ui::NewListLabel(this);
    diaLabel->setMinimumHeight(21);
    diaProjectNameCapt = new QLabel(this);
    diaProjectNameCapt->setObjectName(QStringLiteral("diaProjectNameCapt"));
    diaProjectNameCapt->setFixedSize(181, 21);
    diaProjectNameCapt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editProjectName = new QLineEdit(this);
    editProjectName->setObjectName(QStringLiteral("editProjectName"));
    editProjectName->setFixedWidth(257);
    // The name goes into the instrument's 16 places: what does not fit is
    // not taken as it is typed, as on the Project page.
    platform::LimitTextEdit(editProjectName, DeviceTextLength);
    // With the buddy set, a mnemonic in the caption's translated text moves focus to the name
    // field.
    diaProjectNameCapt->setBuddy(editProjectName);
    buttonOk = transfer_ui::NewDialogButton(this, "buttonOk", QStringLiteral("Ok"));
    buttonCancel = transfer_ui::NewDialogButton(this, "buttonCancel", QStringLiteral("Cancel"));
    buttonOk->setDefault(true);

    auto* name = new QHBoxLayout;
    name->setContentsMargins(0, 0, 8, 0);
    name->addWidget(diaProjectNameCapt);
    name->addWidget(editProjectName);
    // The stretch after the field keeps the caption and the field at their fixed sizes at the
    // left.
    name->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(ProjectListView, 1);
    layout->addWidget(diaLabel);
    layout->addLayout(name);
    layout->addLayout(transfer_ui::NewButtonRow(buttonCancel, buttonOk));

    connect(ProjectListView, &QListWidget::itemSelectionChanged, this,
            &TProjectWriteF::CmSelectItem);
    ProjectListView->viewport()->installEventFilter(this);
    connect(editProjectName, &QLineEdit::textChanged, this, &TProjectWriteF::editProjectNameChange);
    connect(buttonOk, &QPushButton::clicked, this, &TProjectWriteF::buttonOkClick);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLanguage();
}

TProjectWriteF::~TProjectWriteF() {
    if (ProjectWriteF == this)
        ProjectWriteF = nullptr;
}

void TProjectWriteF::SetItems(const QStringList& items, int projectCount) {
    transfer_ui::FillProjectList(ProjectListView, items);
    ProjectCount = projectCount;
    // The name and TargetSlot are cleared here, and CmShow puts MainProjectName back when the
    // dialog is shown. With projectCount at MaxProjects, Ok starts disabled, as only an overwrite
    // is then possible.
    editProjectName->setText(QString());
    TargetSlot = -1;
    buttonOk->setEnabled(projectCount < MaxProjects);
}

int TProjectWriteF::ItemIndex() const {
    return transfer_ui::SelectedItem(ProjectListView);
}

void TProjectWriteF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        CmShow();
}

void TProjectWriteF::CmShow() {
    ApplyLanguage();
    TargetSlot = -1;
    editProjectName->setText(MainProjectName);
    // Ok follows the name alone here; the free-slot check returns with the next name edit or at
    // Ok, where a full instrument gets a message.
    buttonOk->setEnabled(!editProjectName->text().isEmpty());
}

void TProjectWriteF::ApplyLanguage() {
    setProperty("charset", LanguageCharset());
    setWindowTitle(Translate(QStringLiteral("Save as project to device")));
    diaLabel->setText(
        Translate(QStringLiteral("Write the project name or select project icon from list")));
    diaProjectNameCapt->setText(Translate(QStringLiteral("Project name")));
    buttonOk->setText(Translate(QStringLiteral("Ok")));
    buttonCancel->setText(Translate(QStringLiteral("Cancel")));
}

void TProjectWriteF::CmSelectItem() {
    TargetSlot = ItemIndex();
    buttonOk->setEnabled(TargetSlot >= 0);
}

void TProjectWriteF::editProjectNameChange() {
    // Without a chosen slot, Ok makes a new one, which needs a name.
    if (ItemIndex() < 0)
        buttonOk->setEnabled(ProjectCount < MaxProjects && !editProjectName->text().isEmpty());
    else
        buttonOk->setEnabled(!editProjectName->text().isEmpty());
}

bool TProjectWriteF::ConfirmOverwrite() {
    // TargetSlot must be a valid row: both callers check it is not negative, and it comes from the
    // list's selection. The item's caption, "N: name" as filled, goes into the question.
    const QString caption = ProjectListView->item(TargetSlot)->text();
    return platform::CurrentDialogs().MessageBox(
               this, TranslateCStr(QStringLiteral("Saving project")),
               TranslateFormat(QStringLiteral("Do you want to overwrite the project %s?"), caption),
               platform::MessageButtons::YesNo) == platform::DialogAnswer::Yes;
}

void TProjectWriteF::buttonOkClick() {
    // A typed name goes to the instrument in its text group; a character
    // that group cannot hold would be stored as another one.
    const QStringList unheld = UnheldCharacters(editProjectName->text(), CurrentTextGroup());
    if (!unheld.isEmpty()) {
        // Focus returns to the field first, so the user can correct the name once the message
        // closes.
        editProjectName->setFocus();
        platform::CurrentDialogs().MessageBox(
            this, TranslateCStr(QStringLiteral("Error")),
            TranslateFormat(QString::fromLatin1(UnheldCharactersMessage),
                            UnheldCharactersDetail(unheld)),
            platform::MessageButtons::Ok);
        return;
    }
    // -1 here means a new slot named by the field.
    TargetSlot = ItemIndex();
    // Example: with row 3 selected, the user must answer Yes before the accept. With no row
    // selected, ProjectCount at MaxProjects and a name typed, the message below shows and the
    // dialog stays open.
    if (TargetSlot >= 0) {
        if (!ConfirmOverwrite())
            return;
    } else if (ProjectCount >= MaxProjects && !editProjectName->text().isEmpty()) {
        // No slot is free for a new project: say so, and let the user choose
        // one to overwrite or cancel.
        platform::CurrentDialogs().MessageBox(
            this, TranslateCStr(QStringLiteral("Saving project")),
            TranslateCStr(
                QStringLiteral("The device holds 10 projects. Select the project to overwrite.")),
            platform::MessageButtons::Ok);
        return;
    }
    // Reached for a confirmed overwrite or a new slot; the caller reads TargetSlot and the typed
    // name.
    accept();
}

void TProjectWriteF::CmDblClick() {
    TargetSlot = ItemIndex();
    // A double-click on the empty area has cleared the selection, so TargetSlot is -1 and the
    // dialog stays open while the event is still consumed.
    if (TargetSlot >= 0 && ConfirmOverwrite())
        accept();
}

bool TProjectWriteF::eventFilter(QObject* watched, QEvent* event) {
    if (transfer_ui::IsListDoubleClick(ProjectListView, watched, event)) {
        CmDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
