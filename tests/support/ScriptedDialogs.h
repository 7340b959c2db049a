#pragma once
// Dialogs for tests: a test queues, in order, the dialogs it expects with the
// answer to give, and every dialog shown takes the next queued answer. A dialog
// that was not expected, or not of the kind expected next (which uses that
// expectation up), is recorded as a failure and answered with Cancel or No; so
// is an expectation left unused.
// Every dialog shown is recorded with what it asked.
#include "platform/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind {
        MessageBox,
        ShowMessage,
        OpenFile,
        SaveFile,
        PrinterSetup,
        PageSetup,
        InputQuery,
        Exception,
        ShowModal,
    };

    // One dialog that was shown.
    struct Call {
        Kind kind = Kind::MessageBox;
        QString caption{};
        QString text{}; // message, prompt or exception text
        MessageButtons buttons = MessageButtons::Ok;
        FileDialogOptions file{}; // file dialogs
        PageSetupOptions page{};  // page set-up, as shown
        QString value{};          // input box, as shown
        QString window{};         // modal window: its objectName
        QString printerFile{};    // printer set-up: the output file it offered
    };

    // Called on the window shown modally; it may fill in and click the
    // window's controls. A window still open afterwards is closed with
    // QDialog::Rejected.
    using WindowScript = std::function<void(QDialog&)>;
    // Called on the printer a confirmed printer set-up shows: what the user
    // chooses there.
    using PrinterScript = std::function<void(QPrinter&)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Expectations, answered in the order queued. A caption or text given is
    // also checked against the box shown.
    void ExpectMessage(DialogAnswer answer, const QString& text = {}, const QString& caption = {});
    void ExpectShowMessage();
    // An empty name cancels the dialog.
    void ExpectOpenFile(const QString& fileName);
    void ExpectSaveFile(const QString& fileName);
    void ExpectPrinterSetup(bool confirm, PrinterScript choose = {});
    // No margins: the user cancels.
    void ExpectPageSetup(std::optional<PageSetupOptions> confirmed);
    // No text: the user cancels.
    void ExpectInput(std::optional<QString> typed);
    void ExpectException(const QString& text = {});
    // The objectName of the window expected, and what the user does in it.
    void ExpectShowModal(const QString& window, WindowScript script);

    // Everything shown, in order.
    const std::vector<Call>& Calls() const { return calls; }
    // Unexpected dialogs and mismatches, one text each.
    const QStringList& Failures() const { return failures; }
    // Number of expectations not used yet.
    int Pending() const { return static_cast<int>(expected.size()); }
    // Called with each failure as it happens (a test reports it at once).
    void SetFailureHandler(std::function<void(const QString&)> handler);

    DialogAnswer MessageBox(QWidget* parent, const QString& caption, const QString& text,
                            MessageButtons buttons) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, FileDialogOptions& options) override;
    QString SaveFileName(QWidget* parent, FileDialogOptions& options) override;
    bool PrinterSetup(QWidget* parent, QPrinter& printer) override;
    bool PageSetup(QWidget* parent, PageSetupOptions& options) override;
    bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                    QString& value) override;
    void ShowException(const QString& text) override;
    int ShowModal(QDialog& window) override;

    static QString KindName(Kind kind);

private:
    struct Expectation {
        Kind kind = Kind::MessageBox;
        DialogAnswer answer = DialogAnswer::Ok;
        QString text{};
        QString caption{};
        QString fileName{};
        bool confirm = false;
        std::optional<PageSetupOptions> page{};
        std::optional<QString> typed{};
        QString window{};
        WindowScript script{};
        PrinterScript choose{};
    };

    // Records the call and takes the next expectation; none when it is not of
    // the kind shown (a failure is recorded then).
    std::optional<Expectation> Take(const Call& call);
    void Fail(const QString& failure);
    // The open and save dialogs: the name chosen, also put into `options`.
    QString FileName(Kind kind, FileDialogOptions& options);

    std::deque<Expectation> expected;
    std::vector<Call> calls;
    QStringList failures;
    std::function<void(const QString&)> failureHandler;
    Dialogs* previous = nullptr;
};

} // namespace platform
