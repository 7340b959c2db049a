// The scripted dialogs that the window tests rely on, and the application
// object's catch of exceptions that leave an event handler.
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using platform::DialogAnswer;
using platform::MessageButtons;
using platform::ScriptedDialogs;

TEST(ScriptedDialogsTest, AnswersInOrderAndRecordsWhatWasAsked) {
    // Constructing the scripted object is what makes CurrentDialogs() answer through it below.
    // Each Expect call queues one answer, and the calls must come in the same order, so a message,
    // then a save, then an open dialog.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now?"));
    dialogs.ExpectSaveFile(QStringLiteral("/tmp/a.proj"));
    // An empty file name is the answer a cancelled open dialog gives.
    dialogs.ExpectOpenFile(QString());

    platform::Dialogs& current = platform::CurrentDialogs();
    EXPECT_EQ(current.MessageBox(nullptr, QStringLiteral("Caption"), QStringLiteral("Save now?"),
                                 MessageButtons::YesNo),
              DialogAnswer::Yes);
    // The same options object goes to both file dialogs. The check after the save call shows that
    // the save answer is also written back into options.fileName.
    platform::FileDialogOptions options;
    options.filter = QStringLiteral("Project files (*.proj);;All Files (*)");
    options.defaultSuffix = QStringLiteral("proj");
    EXPECT_EQ(current.SaveFileName(nullptr, options), QStringLiteral("/tmp/a.proj"));
    EXPECT_EQ(options.fileName, QStringLiteral("/tmp/a.proj"));
    EXPECT_EQ(current.OpenFileName(nullptr, options), QString()); // cancelled

    // Calls() keeps one record per dialog in the order they were shown, so three expectations give
    // three records. Entry 0 keeps the caption and buttons of the box, and entry 1 keeps the file
    // options it was given.
    ASSERT_EQ(dialogs.Calls().size(), 3u);
    EXPECT_EQ(dialogs.Calls()[0].caption, QStringLiteral("Caption"));
    EXPECT_EQ(dialogs.Calls()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.Calls()[1].file.defaultSuffix, QStringLiteral("proj"));
    // An empty failure list and zero pending answers together mean that every expectation matched
    // and none was left unused.
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(ScriptedDialogsTest, ADialogNotExpectedIsAFailureAndIsCancelled) {
    // The list lives outside the inner scope so that failures reported when the scripted object is
    // destroyed at the closing brace are still counted.
    QStringList reported;
    {
        ScriptedDialogs dialogs;
        // With a handler set, failures are collected into the list instead of failing the test, so
        // the test can count them.
        dialogs.SetFailureHandler([&](const QString& failure) { reported << failure; });
        // Nothing is queued yet, so this box is the first failure. It answers No, the backing-out
        // answer of a Yes/No question.
        EXPECT_EQ(platform::CurrentDialogs().MessageBox(nullptr, QStringLiteral("C"),
                                                        QStringLiteral("Unexpected?"),
                                                        MessageButtons::YesNo),
                  DialogAnswer::No);
        // A printer setup is queued but an open-file dialog is asked. That is the wrong kind, and
        // the open dialog returns an empty name as if cancelled.
        dialogs.ExpectPrinterSetup(true);
        platform::FileDialogOptions options;
        EXPECT_EQ(platform::CurrentDialogs().OpenFileName(nullptr, options), QString());
        // The queued text differs from the text the box shows, which is the third failure.
        dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Other text"));
        platform::CurrentDialogs().MessageBox(nullptr, QString(), QStringLiteral("Text"),
                                              MessageButtons::Ok);
        // This expectation is still queued when the object goes out of scope, which is the fourth
        // failure.
        dialogs.ExpectException(); // never shown
    }
    // Unexpected box, wrong kind, wrong text, and the expectation left over.
    EXPECT_EQ(reported.size(), 4) << reported.join(QLatin1Char('\n')).toStdString();
}

TEST(ScriptedDialogsTest, AModalWindowIsShownAndActedIn) {
    ScriptedDialogs dialogs;
    QDialog window;
    window.setObjectName(QStringLiteral("Window"));
    auto* ok = new QPushButton(QStringLiteral("Ok"), &window);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    bool wasVisible = false;
    // The action runs while the window is up, so it can check visibility. Clicking Ok accepts the
    // dialog, which ends the modal run with Accepted.
    dialogs.ExpectShowModal(QStringLiteral("Window"), [&](QDialog& shown) {
        wasVisible = shown.isVisible();
        ok->click();
    });
    // With no action nothing is pressed, and the window ends as Rejected.
    dialogs.ExpectShowModal(QStringLiteral("Window"), nullptr); // closed by the user

    EXPECT_EQ(platform::CurrentDialogs().ShowModal(window), QDialog::Accepted);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(platform::CurrentDialogs().ShowModal(window), QDialog::Rejected);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

TEST(ApplicationTest, AnExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn) {
    // Exception expectations are matched, in order, against the texts of exceptions that escape
    // event handlers.
    ScriptedDialogs dialogs;
    dialogs.ExpectException(QStringLiteral("Cannot find usb serial library mpusbapi.dll"));
    // An empty expected text matches the throw of a value that carries no message.
    dialogs.ExpectException(QString());
    bool laterEventRan = false;
    // Zero-delay timers post their handlers to the event loop, which runs them in the order they
    // were posted.
    QTimer::singleShot(
        0, [] { throw std::runtime_error("Cannot find usb serial library mpusbapi.dll"); });
    QTimer::singleShot(0, [] { throw 42; }); // not an exception class: an empty text
    QTimer::singleShot(0, [&] { laterEventRan = true; });
    // This loop is bounded to ten passes and stops once the third handler has run. If a throw
    // ended event processing, the flag would stay false and the check below fails instead of the
    // test hanging.
    for (int i = 0; i < 10 && !laterEventRan; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(laterEventRan);
    EXPECT_TRUE(dialogs.Failures().isEmpty())
        << dialogs.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.Pending(), 0);
}

// A box with a short text under a long caption is still wide enough to show
// the caption in its title bar.
TEST(QtMessageBoxTest, IsAtLeastAsWideAsItsCaption) {
    const QString caption = QStringLiteral("Error reading valves from the instrument's database");
    int boxWidth = 0;
    int captionWidth = 0;
    // MessageBox below blocks in its own event loop, and this handler fires from there. It finds
    // the visible box, measures it, and closes it with Ok so that MessageBox returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                // The caption is measured in a bold version of the box's font, which gives a
                // wider, stricter bound than the plain font.
                QFont bold = box->font();
                bold.setBold(true);
                captionWidth = QFontMetrics(bold).horizontalAdvance(caption);
                boxWidth = box->width();
                box->done(QMessageBox::Ok);
            }
        }
    });
    platform::QtDialogs dialogs;
    dialogs.MessageBox(nullptr, caption, QStringLiteral("Ok?"), MessageButtons::Ok);
    EXPECT_GT(captionWidth, 0);
    EXPECT_GE(boxWidth, captionWidth + 96); // the caption beside the title bar's buttons
}

// Every box of the dialogs interface is wide enough for its caption: the
// program's name over "Print error" is not cut in the title bar.
TEST(QtMessageBoxTest, EveryBoxIsAtLeastAsWideAsItsCaption) {
    const QString name = QStringLiteral("K740 User Software");
    const QString caption = QStringLiteral("Error reading valves from the instrument's database");
    platform::QtDialogs dialogs;
    // Each case has a name for failure messages, the window title its box must show, and a
    // function that opens the box.
    const struct {
        const char* name;
        QString caption;
        std::function<void()> show;
    } cases[] = {
        {"message", caption,
         [&] { dialogs.MessageBox(nullptr, caption, QStringLiteral("Ok?"), MessageButtons::Ok); }},
        {"yes or no", caption,
         [&] { dialogs.MessageBox(nullptr, caption, QStringLiteral("?"), MessageButtons::YesNo); }},
        {"print error", name, [&] { dialogs.ShowMessage(nullptr, QStringLiteral("Print error")); }},
        {"exception", name, [&] { dialogs.ShowException(QStringLiteral("Error")); }},
        {"input", caption,
         [&] {
             // InputQuery takes the value by reference, so it needs a named variable.
             QString value = QStringLiteral("a");
             dialogs.InputQuery(nullptr, caption, QStringLiteral("Title"), value);
         }},
    };
    for (const auto& c : cases) {
        int boxWidth = 0;
        int captionWidth = 0;
        QString title;
        // The handler fills this pass's locals by reference. They are read only after c.show()
        // returns, while they still exist. The cast to QDialog matches message boxes and input
        // dialogs alike, and reject closes either kind.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QDialog*>(widget);
                if (box && box->isVisible()) {
                    QFont bold = box->font();
                    bold.setBold(true);
                    title = box->windowTitle();
                    captionWidth = QFontMetrics(bold).horizontalAdvance(title);
                    boxWidth = box->width();
                    box->reject();
                }
            }
        });
        c.show();
        // The title is checked first. A box with the wrong title is reported by name, even when
        // its width would pass.
        EXPECT_EQ(title, c.caption) << c.name;
        EXPECT_GT(captionWidth, 0) << c.name;
        EXPECT_GE(boxWidth, captionWidth + 96) << c.name;
    }
}

// Closing a box without a button answers with its escape button: Esc and the
// close box back out of a question that offers Cancel, and answer No to a
// plain Yes/No question.
TEST(QtMessageBoxTest, EscAndTheCloseBoxGiveCancelWhereTheBoxOffersIt) {
    const struct {
        MessageButtons buttons;
        bool byEsc; // else the close box
        DialogAnswer answer;
    } cases[] = {
        {MessageButtons::YesNoCancel, true, DialogAnswer::Cancel},
        {MessageButtons::YesNoCancel, false, DialogAnswer::Cancel},
        {MessageButtons::YesNo, true, DialogAnswer::No},
        {MessageButtons::YesNo, false, DialogAnswer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byEsc ? "Esc" : "close box");
        // Capturing c by reference is sound because MessageBox below blocks until this handler has
        // closed the box.
        QTimer::singleShot(0, [&c] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                if (c.byEsc) {
                    // Only a key press is sent, straight to the box.
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(box, &esc);
                } else {
                    // Closing the widget acts like the title bar's close box: the box ends without
                    // any button being pressed.
                    box->close();
                }
            }
        });
        // A new dialogs object per case, so no state carries over between cases.
        platform::QtDialogs dialogs;
        EXPECT_EQ(dialogs.MessageBox(nullptr, QStringLiteral("Caption"),
                                     QStringLiteral("Save now?"), c.buttons),
                  c.answer);
    }
}
