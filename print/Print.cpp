/*
 * Implements the preview's line memo, the preview window and the printing of the memo's lines.
 * LineMemo keeps its lines with a stale flag: EditLines and Clear set it, and Refresh, run when
 * the memo is shown, recomputes the widest line, the scroll ranges and the caret; paintEvent then
 * draws only the lines in sight through DrawPrintLine. TTiskF builds the tool bar, memo and status
 * bar and records itself in TiskF. It centres itself first with the frame it expects, then again
 * from showEvent, moveEvent and the native window's Expose events once the real frame differs.
 * PrintMemo passes the memo's lines to PrintLinesOnPages through a PrinterPageDevice and shows
 * failures through ShowPrintError.
 */
#include "print/Print.h"

#include "lang/Lang.h"
#include "lang/LanguageDialog.h"
#include "platform/Dialogs.h"
#include "platform/ScreenFit.h"
#include "platform/Widgets.h"
#include "print/PagePrinter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>

// Set by the TTiskF constructor and cleared by its destructor only while it still points at that
// instance; PrintMemo does nothing while it is null.
TTiskF* TiskF = nullptr;

LineMemo::LineMemo(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

// The view is marked stale before the list is handed out, since the caller may change it; the
// widest line, scroll ranges and caret follow only at the next Refresh.
QStringList& LineMemo::EditLines() {
    stale = true;
    return lines;
}

void LineMemo::Clear() {
    lines.clear();
    stale = true;
    caretAtStart = false;
}

void LineMemo::MoveCaretToStart() {
    caretAtStart = true;
    if (!stale)
        MoveCaret(0);
}

void LineMemo::Refresh() {
    if (!stale)
        return;
    stale = false;
    qsizetype widest = 0;
    for (const QString& line : std::as_const(lines))
        widest = std::max(widest, line.size());
    // The cap keeps widestLine times a character width of under 64 pixels, plus one column, within
    // int in UpdateScrollBars.
    widestLine = static_cast<int>(std::min<qsizetype>(widest, INT_MAX / 64));
    UpdateScrollBars();
    // Adding lines leaves the caret after the last one.
    MoveCaret(caretAtStart ? 0 : static_cast<int>(lines.size()) - 1);
    // Reset so that the next Refresh goes back to the last line; on an empty list MoveCaret turns
    // the -1 above into 0.
    caretAtStart = false;
    viewport()->update();
}

// The vertical range counts lines (value = first line shown), e.g. 100 lines with 30 in sight give
// 0 to 70; the horizontal range counts pixels, e.g. 80 columns of 8 pixels plus one spare column
// give 648, so a 500-pixel viewport scrolls 0 to 148.
void LineMemo::UpdateScrollBars() {
    const QFontMetrics metrics(font());
    const int lineHeight = std::max(metrics.lineSpacing(), 1);
    const int shownLines = std::max(viewport()->height() / lineHeight, 1);
    verticalScrollBar()->setRange(0, std::max(static_cast<int>(lines.size()) - shownLines, 0));
    verticalScrollBar()->setPageStep(shownLines);
    verticalScrollBar()->setSingleStep(1);
    const int charWidth = std::max(metrics.horizontalAdvance(u'M'), 1);
    const int width = widestLine * charWidth + charWidth;
    horizontalScrollBar()->setRange(0, std::max(width - viewport()->width(), 0));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth);
}

// Scrolls only as far as needed: a caret above the view becomes its first line, one at or past its
// end its last, e.g. page 30, value 0, caret 35 sets the value to 6.
void LineMemo::MoveCaret(int line) {
    caretLine = std::clamp(line, 0, std::max(static_cast<int>(lines.size()) - 1, 0));
    QScrollBar* bar = verticalScrollBar();
    if (caretLine < bar->value())
        bar->setValue(caretLine);
    else if (caretLine >= bar->value() + bar->pageStep())
        bar->setValue(caretLine - bar->pageStep() + 1);
    viewport()->update();
}

void LineMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    // Laid out as the printed pages are.
    painter.setLayoutDirection(Qt::LeftToRight);
    // A fractional width, so that pieces placed at column times charWidth stay on the font's grid.
    const qreal charWidth = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
    const QFontMetrics metrics(font());
    const int lineHeight = std::max(metrics.lineSpacing(), 1);
    const int x = 2 - horizontalScrollBar()->value();
    const int first = verticalScrollBar()->value();
    // The extra lines cover a partly shown line at the bottom of the viewport.
    const int last =
        std::min(static_cast<int>(lines.size()), first + viewport()->height() / lineHeight + 2);
    for (int i = first; i < last; ++i) {
        const int y = (i - first) * lineHeight;
        // DrawPrintLine takes a baseline, hence the line's top plus the ascent.
        DrawPrintLine(painter, x, y + metrics.ascent(), charWidth, lines[i]);
        if (i == caretLine && hasFocus())
            painter.drawLine(x, y, x, y + lineHeight - 1);
    }
}

// The scroll ranges depend on the viewport size, so they are redone at every resize; the caret
// stays where it was.
void LineMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void LineMemo::showEvent(QShowEvent* event) {
    // Refreshed before the base show so lines added while hidden are laid out before the first
    // paint.
    Refresh();
    QAbstractScrollArea::showEvent(event);
}

// Caret moves are clamped by MoveCaret at either end; Home always scrolls back to the first
// column, and End without Control does nothing; Left and Right scroll by one character width.
void LineMemo::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCaret(caretLine - 1);
        break;
    case Qt::Key_Down:
        MoveCaret(caretLine + 1);
        break;
    case Qt::Key_PageUp:
        MoveCaret(caretLine - verticalScrollBar()->pageStep());
        break;
    case Qt::Key_PageDown:
        MoveCaret(caretLine + verticalScrollBar()->pageStep());
        break;
    case Qt::Key_Home:
        horizontalScrollBar()->setValue(0);
        if (control)
            MoveCaret(0);
        break;
    case Qt::Key_End:
        if (control)
            MoveCaret(static_cast<int>(lines.size()) - 1);
        break;
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

TTiskF::TTiskF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TiskF"));
    // A later instance takes over TiskF; the earlier one's destructor then leaves it alone.
    TiskF = this;
    setWindowTitle(QStringLiteral("Print Preview"));
    setFont(platform::PixelFont(QStringLiteral("Arial"), 12, true));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    ToolBar1->setMovable(false);
    ToolBar1->setStyleSheet(
        QStringLiteral("QToolBar#ToolBar1 { background: rgb(125, 179, 113); border: none; }"));

    Cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                             QStringLiteral("Cancel"), ToolBar1);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setFixedSize(120, 24);
    // Enter on a focused button presses that button; Print, the default
    // button, answers Enter where no other button has the focus.
    Cancel->setAutoDefault(true);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    ToolBar1->addWidget(Cancel);

    Print = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print"),
                                             style()->standardIcon(QStyle::SP_DialogOkButton)),
                            QStringLiteral("Print"), ToolBar1);
    Print->setObjectName(QStringLiteral("Print"));
    Print->setFixedSize(120, 24);
    Print->setAutoDefault(true);
    Print->setDefault(true);
    connect(Print, &QPushButton::clicked, this, &QDialog::accept);
    ToolBar1->addWidget(Print);
    column->addWidget(ToolBar1);

    R_Out = new LineMemo(this);
    R_Out->setObjectName(QStringLiteral("R_Out"));
    R_Out->setFont(PrintOutFont(10));
    column->addWidget(R_Out, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    column->addWidget(StatusBar1);

    // The size is set before CmCreate, because centring works from size().
    resize(577, 633);
    CmCreate();
}

TTiskF::~TTiskF() {
    if (TiskF == this)
        TiskF = nullptr;
}

// E.g. a 577 by 633 window on a 1920 by 1080 screen stands at 671, 223; a 2000-pixel-wide one gets
// x = -40.
QPoint CentredPosition(const QSize& screenSize, const QSize& windowSize) {
    // Integer division truncates toward zero, also for a negative difference.
    return {(screenSize.width() - windowSize.width()) / 2,
            (screenSize.height() - windowSize.height()) / 2};
}

void TTiskF::CmCreate() {
    // The real frame is not known before the window is shown, so the expected one is used;
    // TakeRealFrame corrects it later.
    CentreWithFrame(ExpectedWindowFrame(this));
}

void TTiskF::CentreWithFrame(QMargins frame) {
    // Recorded even without a screen; since move() below raises moveEvent and so TakeRealFrame,
    // the equal frame stops it from centring again.
    centredFrame = frame;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = size().grownBy(frame);
    // Centred on the screen, then kept inside the part of it that windows
    // may take: a window taller than the screen is shrunk, not put above its
    // top.
    const QRect centred(area.topLeft() + CentredPosition(area.size(), outer), outer);
    const QRect fitted =
        platform::FitInside(centred, screen->availableGeometry(), minimumSizeHint().grownBy(frame));
    // shrunkBy turns the fitted outer size back into the dialog's own size.
    if (fitted.size() != outer)
        resize(fitted.size().shrunkBy(frame));
    // A window's position is that of its frame.
    move(fitted.topLeft());
}

void TTiskF::TakeRealFrame() {
    // Before it is exposed, a window may not be framed yet and then reports
    // no frame at all.
    const QWindow* window = windowHandle();
    if (window && window->isExposed() && window->frameMargins() != centredFrame)
        CentreWithFrame(window->frameMargins());
}

void TTiskF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The native window exists from the first show on.
    if (QWindow* window = windowHandle(); window && !watchingWindow) {
        window->installEventFilter(this);
        watchingWindow = true;
    }
    TakeRealFrame();
}

void TTiskF::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Window managers move a window when they frame it.
    TakeRealFrame();
}

bool TTiskF::eventFilter(QObject* watched, QEvent* event) {
    // A frame given without a move or show is caught when the native window is exposed.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        TakeRealFrame();
    return QDialog::eventFilter(watched, event);
}

void TTiskF::CmAkt() {
    ApplyLanguage();
}

void TTiskF::ApplyLanguage() {
    // Qt fonts cover every script; the language's character set is kept as
    // the "charset" property of the window and of the memo.
    setProperty("charset", LanguageCharset());
    R_Out->setProperty("charset", LanguageCharset());
    setWindowTitle(Translate(QStringLiteral("Print preview")));
    Cancel->setText(Translate(QStringLiteral("Cancel")));
    Print->setText(Translate(QStringLiteral("Print")));
}

bool TTiskF::event(QEvent* event) {
    // Translating at each activation shows a language changed elsewhere the next time the window
    // is activated.
    if (event->type() == QEvent::WindowActivate)
        CmAkt();
    return QDialog::event(event);
}

namespace {

// "Print error", with the reason a file printed to could not be written
// when there is one.
void ShowPrintError(const QString& reason) {
    QString text = Translate(QStringLiteral("Print error"));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    // The message is placed over whichever window is active, which may be the print dialog rather
    // than the preview.
    platform::CurrentDialogs().ShowMessage(QApplication::activeWindow(), text);
}

} // namespace

void PrintMemo(const PrintMargins& margins) {
    // Without a preview window nothing is printed and no error is shown.
    if (!TiskF)
        return;
    LineMemo& memo = *TiskF->R_Out;
    // The printed text takes the memo's font family and style and its text colour, so the pages
    // look like the preview.
    PrinterPageDevice device(platform::CurrentPrinter(), memo.font(),
                             memo.palette().color(QPalette::Text));
    // The callback holds the device by reference; it can only run within this call, while the
    // device exists.
    PrintLinesOnPages(device, memo.Lines(), margins,
                      [&device] { ShowPrintError(device.ErrorString()); });
}
