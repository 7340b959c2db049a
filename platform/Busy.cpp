#include "platform/Busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

namespace platform {
namespace {

int busyDepth = 0;
int pauseDepth = 0;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// Installed on the application while work is busy: swallows user input and
// the window system's close requests.
class InputDropper : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!IsBusy())
            return false;
        if (IsUserInput(event->type()))
            return true;
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

InputDropper* dropper = nullptr;

void Pump() {
    // Input that the window system delivers now reaches the filter and is
    // dropped; everything else (paints, status texts, timers) runs.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

bool IsBusy() {
    return busyDepth > 0 && pauseDepth == 0;
}

BusyScope::BusyScope() {
    QCoreApplication* app = QCoreApplication::instance();
    if (busyDepth++ == 0 && app) {
        dropper = new InputDropper;
        app->installEventFilter(dropper);
    }
}

BusyScope::~BusyScope() {
    if (--busyDepth > 0)
        return;
    if (dropper) {
        // Input made during the last step is still queued: drop it too.
        ++busyDepth;
        if (pauseDepth == 0)
            Pump();
        --busyDepth;
        delete dropper; // removes itself from the application
        dropper = nullptr;
    }
}

BusyPause::BusyPause() {
    ++pauseDepth;
}

BusyPause::~BusyPause() {
    --pauseDepth;
}

void KeepResponsive() {
    if (!IsBusy() || !dropper)
        return;
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < 15)
        return;
    Pump();
    sinceLast.start();
}

} // namespace platform
