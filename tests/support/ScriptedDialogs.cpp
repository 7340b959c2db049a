/*
 * Each dialog call is checked against expectations a test has queued in advance. The constructor
 * installs this object as the current dialog provider, and the destructor reports unused
 * expectations before putting back the provider it replaced, so instances must end in reverse
 * order of creation. Each overridden dialog method builds a Call and hands it to Take, which
 * records it, removes the next expectation and compares kind, text, caption and window. The method
 * then turns the expectation into the dialog's result, or into a cancel-like answer when none
 * fits. Failures are collected as text and also passed at once to an optional handler.
 */
#include "tests/support/ScriptedDialogs.h"

#include "platform/Busy.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPrinter>

namespace platform {

ScriptedDialogs::ScriptedDialogs() {
    previous = SetDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // Each expectation left unused is one failure, reported while this object is still the
    // provider.
    for (const Expectation& left : expected)
        Fail(QStringLiteral("expected %1 was never shown").arg(KindName(left.kind)));
    SetDialogs(previous);
}

QString ScriptedDialogs::KindName(Kind kind) {
    switch (kind) {
    case Kind::MessageBox:
        return QStringLiteral("message box");
    case Kind::ShowMessage:
        return QStringLiteral("plain message");
    case Kind::OpenFile:
        return QStringLiteral("open dialog");
    case Kind::SaveFile:
        return QStringLiteral("save dialog");
    case Kind::PrinterSetup:
        return QStringLiteral("printer set-up");
    case Kind::PageSetup:
        return QStringLiteral("page set-up");
    case Kind::InputQuery:
        return QStringLiteral("input box");
    case Kind::Exception:
        return QStringLiteral("exception box");
    case Kind::ShowModal:
        return QStringLiteral("modal window");
    }
    // Reached only for a value outside the enum.
    return {};
}

void ScriptedDialogs::SetFailureHandler(std::function<void(const QString&)> handler) {
    failureHandler = std::move(handler);
}

void ScriptedDialogs::Fail(const QString& failure) {
    // Failures are kept even when a handler is set, so Failures() always lists all of them.
    failures << failure;
    if (failureHandler)
        failureHandler(failure);
}

std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::Take(const Call& call) {
    // The call is recorded before any check, so Calls() holds failed dialogs too.
    calls.push_back(call);
    QString what = KindName(call.kind);
    // For example: message box "Error reading valves" / "Application will be terminated"; the
    // caption comes first, then the text.
    if (!call.caption.isEmpty() || !call.text.isEmpty())
        what += QStringLiteral(" \"%1\" / \"%2\"").arg(call.caption, call.text);
    if (!call.window.isEmpty())
        what += QStringLiteral(" ") + call.window;

    if (expected.empty()) {
        Fail(QStringLiteral("unexpected ") + what);
        return std::nullopt;
    }
    if (expected.front().kind != call.kind) {
        // The expectation is used up all the same, so that one mistake is
        // reported once rather than for every dialog after it.
        Fail(QStringLiteral("unexpected %1, expected %2")
                 .arg(what, KindName(expected.front().kind)));
        expected.pop_front();
        return std::nullopt;
    }
    Expectation next = std::move(expected.front());
    expected.pop_front();
    // An empty text, caption or window in the expectation is not checked; a mismatch is reported,
    // but the expectation is still returned and answers the dialog.
    if (!next.text.isEmpty() && next.text != call.text)
        Fail(QStringLiteral("%1: expected the text \"%2\"").arg(what, next.text));
    if (!next.caption.isEmpty() && next.caption != call.caption)
        Fail(QStringLiteral("%1: expected the caption \"%2\"").arg(what, next.caption));
    if (!next.window.isEmpty() && next.window != call.window)
        Fail(QStringLiteral("%1: expected the window %2").arg(what, next.window));
    return next;
}

void ScriptedDialogs::ExpectMessage(DialogAnswer answer, const QString& text,
                                    const QString& caption) {
    expected.push_back(
        {.kind = Kind::MessageBox, .answer = answer, .text = text, .caption = caption});
}

void ScriptedDialogs::ExpectShowMessage() {
    expected.push_back({.kind = Kind::ShowMessage});
}

void ScriptedDialogs::ExpectOpenFile(const QString& fileName) {
    expected.push_back({.kind = Kind::OpenFile, .fileName = fileName});
}

void ScriptedDialogs::ExpectSaveFile(const QString& fileName) {
    expected.push_back({.kind = Kind::SaveFile, .fileName = fileName});
}

void ScriptedDialogs::ExpectPrinterSetup(bool confirm, PrinterScript choose) {
    expected.push_back(
        {.kind = Kind::PrinterSetup, .confirm = confirm, .choose = std::move(choose)});
}

void ScriptedDialogs::ExpectPageSetup(std::optional<PageSetupOptions> confirmed) {
    expected.push_back({.kind = Kind::PageSetup, .page = confirmed});
}

void ScriptedDialogs::ExpectInput(std::optional<QString> typed) {
    expected.push_back({.kind = Kind::InputQuery, .typed = std::move(typed)});
}

void ScriptedDialogs::ExpectException(const QString& text) {
    expected.push_back({.kind = Kind::Exception, .text = text});
}

void ScriptedDialogs::ExpectShowModal(const QString& window, WindowScript script) {
    expected.push_back({.kind = Kind::ShowModal, .window = window, .script = std::move(script)});
}

DialogAnswer ScriptedDialogs::MessageBox(QWidget*, const QString& caption, const QString& text,
                                         MessageButtons buttons) {
    const auto next =
        Take({.kind = Kind::MessageBox, .caption = caption, .text = text, .buttons = buttons});
    // What closing the box without a button answers.
    const DialogAnswer closed = buttons == MessageButtons::Ok      ? DialogAnswer::Ok
                                : buttons == MessageButtons::YesNo ? DialogAnswer::No
                                                                   : DialogAnswer::Cancel;
    if (!next)
        return closed;
    // Ok fits only an Ok box, Yes and No fit any box but an Ok box, and Cancel fits only a
    // Yes/No/Cancel box.
    bool offered = false;
    switch (next->answer) {
    case DialogAnswer::Ok:
        offered = buttons == MessageButtons::Ok;
        break;
    case DialogAnswer::Yes:
    case DialogAnswer::No:
        offered = buttons != MessageButtons::Ok;
        break;
    case DialogAnswer::Cancel:
        offered = buttons == MessageButtons::YesNoCancel;
        break;
    }
    // An answer the box could not give is a failure, and the box answers as if it had been closed.
    if (!offered) {
        Fail(QStringLiteral("message box \"%1\": the answer is not one of its buttons").arg(text));
        return closed;
    }
    return next->answer;
}

void ScriptedDialogs::ShowMessage(QWidget*, const QString& text) {
    Take({.kind = Kind::ShowMessage, .text = text});
}

QString ScriptedDialogs::FileName(Kind kind, FileDialogOptions& options) {
    const auto next = Take({.kind = kind, .caption = options.caption, .file = options});
    // An empty expected name cancels the dialog and leaves options untouched.
    if (!next || next->fileName.isEmpty())
        return {};
    options.fileName = next->fileName;
    return next->fileName;
}

QString ScriptedDialogs::OpenFileName(QWidget*, FileDialogOptions& options) {
    return FileName(Kind::OpenFile, options);
}

QString ScriptedDialogs::SaveFileName(QWidget*, FileDialogOptions& options) {
    return FileName(Kind::SaveFile, options);
}

bool ScriptedDialogs::PrinterSetup(QWidget*, QPrinter& printer) {
    const auto next = Take({.kind = Kind::PrinterSetup, .printerFile = printer.outputFileName()});
    // An unconfirmed set-up returns false without running the choose script.
    if (!next || !next->confirm)
        return false;
    if (next->choose)
        next->choose(printer);
    return true;
}

bool ScriptedDialogs::PageSetup(QWidget*, PageSetupOptions& options) {
    const auto next = Take({.kind = Kind::PageSetup, .page = options});
    if (!next || !next->page)
        return false;
    // Only the four margins are copied back into the caller's options.
    options.marginLeft = next->page->marginLeft;
    options.marginTop = next->page->marginTop;
    options.marginRight = next->page->marginRight;
    options.marginBottom = next->page->marginBottom;
    return true;
}

bool ScriptedDialogs::InputQuery(QWidget*, const QString& caption, const QString& prompt,
                                 QString& value) {
    const auto next =
        Take({.kind = Kind::InputQuery, .caption = caption, .text = prompt, .value = value});
    if (!next || !next->typed)
        return false;
    // The typed text replaces the caller's value only on confirmation.
    value = *next->typed;
    return true;
}

void ScriptedDialogs::ShowException(const QString& text) {
    Take({.kind = Kind::Exception, .text = text});
}

int ScriptedDialogs::ShowModal(QDialog& window) {
    // Like the real dialogs, a window shown modally takes input also in the
    // middle of instrument work, so the script acts as the user would.
    const BusyPause takesInput;
    const auto next = Take({.kind = Kind::ShowModal, .window = window.objectName()});
    if (!next)
        return QDialog::Rejected;

    // Show the window as the user would see it, so that its show and
    // activation handlers run, then let the script act in it.
    window.setResult(QDialog::Rejected);
    window.show();
    window.activateWindow();
    // Pending events are processed so that the show and activation handlers run before the script
    // acts.
    QCoreApplication::processEvents();
    if (next->script)
        next->script(window);
    // A window still open is closed as Rejected; result() then returns what done() last set.
    if (window.isVisible())
        window.done(QDialog::Rejected);
    return window.result();
}

} // namespace platform
