// Long work keeps the program's events running but drops the user's input.
#include "platform/Busy.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace {

const QEvent::Type ProgramEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// Counts the events it receives, by kind.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == ProgramEvent)
            ++programEvents;
        else if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            ++inputEvents;
        return true;
    }
    int programEvents = 0;
    int inputEvents = 0;
};

void PostInput(Receiver& to) {
    QCoreApplication::postEvent(&to, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    QCoreApplication::postEvent(&to, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1),
                                                     QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                                                     Qt::NoModifier));
}

TEST(BusyTest, InputDuringTheWorkIsDroppedAndNotReplayed) {
    Receiver receiver;
    {
        const platform::BusyScope busy;
        EXPECT_TRUE(platform::IsBusy());
        QCoreApplication::postEvent(&receiver, new QEvent(ProgramEvent));
        PostInput(receiver);
        // The program's own events run between steps of the work.
        while (receiver.programEvents == 0)
            platform::KeepResponsive();
        EXPECT_EQ(receiver.inputEvents, 0);
        // Input made during the last step, still queued when the work ends.
        PostInput(receiver);
    }
    EXPECT_FALSE(platform::IsBusy());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.inputEvents, 0);

    // Afterwards input reaches the program again.
    PostInput(receiver);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.inputEvents, 2);
}

TEST(BusyTest, ADialogInTheMiddleOfTheWorkTakesInput) {
    Receiver receiver;
    const platform::BusyScope busy;
    {
        const platform::BusyPause dialog;
        EXPECT_FALSE(platform::IsBusy());
        PostInput(receiver);
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver.inputEvents, 2);
    }
    EXPECT_TRUE(platform::IsBusy());
}

TEST(BusyTest, NestedWorkEndsWithTheOutermost) {
    const platform::BusyScope outer;
    { const platform::BusyScope inner; }
    EXPECT_TRUE(platform::IsBusy());
}

} // namespace
