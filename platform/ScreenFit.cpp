#include "platform/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// One axis: a span at `start` of `length` (at least `least`) placed inside
// [areaStart, areaStart + areaLength).
void FitSpan(int& start, int& length, int least, int areaStart, int areaLength) {
    length = std::max(std::min(length, areaLength), least);
    start = std::min(start, areaStart + areaLength - length);
    start = std::max(start, areaStart);
}

bool IsFramedWindow(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
           !widget.windowFlags().testFlag(Qt::FramelessWindowHint) && !widget.isFullScreen() &&
           !widget.isMaximized();
}

// The least size of `window` with its frame.
QSize LeastOuterSize(const QWidget& window, QMargins frame) {
    QSize least = window.minimumSize();
    if (window.layout())
        least = least.expandedTo(window.minimumSizeHint());
    return least.grownBy(frame);
}

QWidget* WidgetOf(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// Fits `widget` with its real frame once that is known, else with the frame
// it can expect.
void FitWithBestFrame(QWidget& widget) {
    if (!widget.isVisible() || !IsFramedWindow(widget))
        return;
    const QWindow* window = widget.windowHandle();
    FitInsideScreen(widget, window && window->isExposed() ? window->frameMargins()
                                                          : ExpectedWindowFrame(&widget));
}

// Watches every top-level window: fits it when it is shown, and again with
// its real frame once that is known.
class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (IsFramedWindow(*widget)) {
                // After the window's own handling of its show, which may
                // still size and place it (a message box, a dialog centred
                // on its parent).
                QTimer::singleShot(0, widget, [widget] { FitWithBestFrame(*widget); });
                // The frame is the window manager's; until the window is
                // exposed it may report none.
                widget->setProperty(PendingFrame, true);
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            QWidget* widget = WidgetOf(window);
            if (widget && widget->property(PendingFrame).toBool() && window->isExposed()) {
                widget->setProperty(PendingFrame, false);
                if (IsFramedWindow(*widget))
                    FitInsideScreen(*widget, window->frameMargins());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* PendingFrame = "fitsWithRealFrame";
};

} // namespace

QMargins ExpectedWindowFrame(const QWidget* except) {
    // The active window opened the dialog; any framed window shown will do
    // when none is active.
    QWidgetList windows = QApplication::topLevelWidgets();
    windows.prepend(QApplication::activeWindow());
    for (const QWidget* window : windows) {
        if (!window || window == except || !window->isVisible() || window->isFullScreen() ||
            (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog) ||
            window->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        if (const QWindow* handle = window->windowHandle())
            return handle->frameMargins();
    }
    return DefaultWindowFrame;
}

QRect FitInside(const QRect& outer, const QRect& area, const QSize& least) {
    if (area.isEmpty())
        return outer;
    int left = outer.left();
    int width = outer.width();
    int top = outer.top();
    int height = outer.height();
    FitSpan(left, width, std::max(least.width(), 0), area.left(), area.width());
    FitSpan(top, height, std::max(least.height(), 0), area.top(), area.height());
    return {left, top, width, height};
}

QRect ScreenAreaFor(const QRect& outer) {
    const QScreen* best = nullptr;
    qint64 bestShare = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(outer);
        const qint64 share = qint64(shared.width()) * shared.height();
        if (share > bestShare) {
            best = screen;
            bestShare = share;
        }
    }
    if (!best)
        best = QGuiApplication::screenAt(outer.topLeft());
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

bool FitInsideScreen(QWidget& window, QMargins frame) {
    const QRect client = window.geometry();
    const QRect outer = client.marginsAdded(frame);
    const QRect fitted = FitInside(outer, ScreenAreaFor(outer), LeastOuterSize(window, frame));
    if (fitted == outer)
        return false;
    if (fitted.size() != outer.size())
        window.resize(fitted.size().shrunkBy(frame));
    // A window's position is that of its frame.
    window.move(fitted.topLeft());
    return true;
}

void KeepWindowsInsideScreens() {
    static QPointer<ScreenKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new ScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

} // namespace platform
