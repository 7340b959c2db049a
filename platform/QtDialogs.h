/*
 * Implements the Dialogs interface with Qt's dialogs. Each call first pauses busy work (BusyPause)
 * so the dialog takes input, then runs the dialog modally and hands back the answer, writing the
 * chosen file name, margins or text into the options or value passed in.
 */
#pragma once
// The dialogs of the running program, built from Qt's own.
#include "platform/Dialogs.h"

namespace platform {

class QtDialogs : public Dialogs {
public:
    DialogAnswer MessageBox(QWidget* parent, const QString& caption, const QString& text,
                            MessageButtons buttons) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, FileDialogOptions& options) override;
    QString SaveFileName(QWidget* parent, FileDialogOptions& options) override;
    // Resets the printer to print all pages before the dialog opens; true only when the user
    // accepts.
    bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
    bool PageSetup(QWidget* parent, PageSetupOptions& options) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString& value) override;
    void ShowException(const QString& text) override;
    int ShowModal(QDialog& window) override;
};

} // namespace platform
