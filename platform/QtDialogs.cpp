#include "platform/QtDialogs.h"

#include "platform/Busy.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

// Every dialog takes the user's input, also when it is shown in the middle of
// long work that drops input otherwise (BusyPause).

namespace platform {

namespace {

// A box is only as wide as its text and buttons, so a long caption over a
// short text ("Reading Valves from device" over "Connect device and press
// Ok", the program's name over "Print error") shows cut off in the title bar.
// Every box is made at least as wide as its caption in a bold title font, plus
// room for the title bar's buttons.
int TitleBarWidth(const QWidget& box) {
    constexpr int TitleBarButtons = 3 * 32 + 32;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarButtons;
}

void KeepTitleVisible(QDialog& box) {
    // Boxes set their own least size from their layouts.
    auto* width = new QSpacerItem(TitleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(width, grid->rowCount(), 0, 1, grid->columnCount());
    else if (box.layout())
        box.layout()->addItem(width);
    else {
        delete width;
        box.setMinimumWidth(std::max(box.minimumWidth(), TitleBarWidth(box)));
    }
}

// The title of the exception box, as the program's name.
const char* const ProgramTitle = "K740 User Software";

QString RunFileDialog(QWidget* parent, FileDialogOptions& options, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, options.caption);
    dialog.setAcceptMode(mode);
    // An open dialog takes only a file that exists; a save dialog asks before
    // it overwrites one, and its folder must exist.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(options.filter);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    options.fileName = dialog.selectedFiles().constFirst();
    return options.fileName;
}

} // namespace

DialogAnswer QtDialogs::MessageBox(QWidget* parent, const QString& caption, const QString& text,
                                   MessageButtons buttons) {
    const BusyPause takesInput;
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::YesNo:
        shown = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case MessageButtons::YesNoCancel:
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, shown, parent);
    // Texts may carry names from the instrument or from files: never markup.
    box.setTextFormat(Qt::PlainText);
    // Closing the box (Esc, its close box) answers with its escape button: a
    // question that can be backed out of is backed out of.
    box.setEscapeButton(escape);
    KeepTitleVisible(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogAnswer::Yes;
    case QMessageBox::No:
        return DialogAnswer::No;
    case QMessageBox::Cancel:
        return DialogAnswer::Cancel;
    default:
        return buttons == MessageButtons::Ok      ? DialogAnswer::Ok
               : buttons == MessageButtons::YesNo ? DialogAnswer::No
                                                  : DialogAnswer::Cancel;
    }
}

void QtDialogs::ShowMessage(QWidget* parent, const QString& text) {
    const BusyPause takesInput;
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ProgramTitle), text, QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::PlainText);
    KeepTitleVisible(box);
    box.exec();
}

QString QtDialogs::OpenFileName(QWidget* parent, FileDialogOptions& options) {
    const BusyPause takesInput;
    return RunFileDialog(parent, options, QFileDialog::AcceptOpen);
}

QString QtDialogs::SaveFileName(QWidget* parent, FileDialogOptions& options) {
    const BusyPause takesInput;
    return RunFileDialog(parent, options, QFileDialog::AcceptSave);
}

bool QtDialogs::PrinterSetup(QWidget* parent, QPrinter& printer) {
    const BusyPause takesInput;
    // Every set-up starts at all pages: a page range chosen for one print
    // is not carried over to the next.
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::PageSetup(QWidget* parent, PageSetupOptions& options) {
    const BusyPause takesInput;
    // The margins are shown and taken in millimetres whatever the system's
    // measurement setting, so the hundredths of a millimetre stay what they
    // say.
    QPrinter printer;
    const QPageSize page(QSizeF(options.pageWidth / 100.0, options.pageHeight / 100.0),
                         QPageSize::Millimeter);
    const QMarginsF margins(options.marginLeft / 100.0, options.marginTop / 100.0,
                            options.marginRight / 100.0, options.marginBottom / 100.0);
    QPageLayout layout(page, QPageLayout::Portrait, margins, QPageLayout::Millimeter,
                       QMarginsF(options.minimumMargin / 100.0, options.minimumMargin / 100.0,
                                 options.minimumMargin / 100.0, options.minimumMargin / 100.0));
    layout.setMode(QPageLayout::StandardMode);
    printer.setPageLayout(layout);

    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    options.marginLeft = static_cast<int>(std::lround(chosen.left() * 100.0));
    options.marginTop = static_cast<int>(std::lround(chosen.top() * 100.0));
    options.marginRight = static_cast<int>(std::lround(chosen.right() * 100.0));
    options.marginBottom = static_cast<int>(std::lround(chosen.bottom() * 100.0));
    return true;
}

bool QtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                           QString& value) {
    const BusyPause takesInput;
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    dialog.sizeHint(); // lays the dialog out, so that its layout exists
    KeepTitleVisible(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

void QtDialogs::ShowException(const QString& text) {
    const BusyPause takesInput;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ProgramTitle), text,
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    KeepTitleVisible(box);
    box.exec();
}

int QtDialogs::ShowModal(QDialog& window) {
    const BusyPause takesInput;
    return window.exec();
}

} // namespace platform
