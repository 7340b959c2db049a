#pragma once
// Every modal interaction of the program goes through one interface: message
// boxes, the project and record file dialogs, the printer and page set-up, the
// one-line input box, the exception box and the modal show of a window. The
// program uses the Qt implementation; tests install a scripted one that gives
// the answers a test queued and records what was asked.
#include <QString>

class QDialog;
class QPrinter;
class QWidget;

namespace platform {

// The button sets of the program's message boxes. YesNoCancel is for the
// questions asked before work could be lost: Cancel backs out of the command.
enum class MessageButtons { Ok, YesNo, YesNoCancel };

// What closed a dialog.
enum class DialogAnswer { Ok, Cancel, Yes, No };

// An open or save dialog: caption (empty: the dialog's own), filter in Qt's
// form ("Project files (*.proj);;All Files (*)"), the suffix added to a name
// typed without one, and the file proposed (or the folder to start in). The
// file chosen last is kept in `fileName`.
struct FileDialogOptions {
    QString caption;
    QString filter;
    QString defaultSuffix;
    QString fileName;
};

// The page set-up dialog, in hundredths of a millimetre.
struct PageSetupOptions {
    int marginLeft = 2500;
    int marginTop = 2500;
    int marginRight = 2500;
    int marginBottom = 2500;
    int minimumMargin = 0;
    int pageWidth = 21000; // A4
    int pageHeight = 29700;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with a caption, a text, the buttons and no icon. It waits
    // for the answer; closing it without a button (Esc, its close box) gives
    // Cancel for Yes/No/Cancel, No for Yes/No and Ok for Ok.
    virtual DialogAnswer MessageBox(QWidget* parent, const QString& caption, const QString& text,
                                    MessageButtons buttons) = 0;
    // The plain message dialog: a text and an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;

    // The chosen file's full path, or an empty text when cancelled. The chosen
    // name is also stored in options.fileName.
    virtual QString OpenFileName(QWidget* parent, FileDialogOptions& options) = 0;
    // Asks before overwriting an existing file.
    virtual QString SaveFileName(QWidget* parent, FileDialogOptions& options) = 0;

    // Lets the user choose and set up the printer; true when confirmed.
    virtual bool PrinterSetup(QWidget* parent, QPrinter& printer) = 0;
    // Shows the margins of `options` and, when confirmed (true), puts the
    // margins chosen back into it.
    virtual bool PageSetup(QWidget* parent, PageSetupOptions& options) = 0;

    // A one-line input box showing `value`; true when confirmed, with the
    // text typed in `value`.
    virtual bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                            QString& value) = 0;

    // The exception box: tells the user about an error that ended a command.
    virtual void ShowException(const QString& text) = 0;

    // Shows the window modally; returns its result (QDialog::Accepted or
    // QDialog::Rejected, or the code it was closed with).
    virtual int ShowModal(QDialog& window) = 0;
};

// The dialogs in use: the Qt ones unless a test installed others.
Dialogs& CurrentDialogs();
// Installs `dialogs` (nullptr: the Qt ones again); returns the previous ones.
Dialogs* SetDialogs(Dialogs* dialogs);

// The printer the print commands use. The printer set-up replaces its choice
// for the rest of the run.
QPrinter& CurrentPrinter();

// Shows the exception being handled in the exception box. Call it only inside
// a catch block. A std::exception shows its text; anything else shows an
// empty text.
void ShowCurrentException();

} // namespace platform
