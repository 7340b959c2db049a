#pragma once
// The print preview: a tool bar with a Cancel and a Print button above the
// memo R_Out that holds the lines of a print-out. The print commands fill the
// memo, show the window modally and, when it ends with Print (Accepted), call
// PrintMemo.
#include "print/PageLayout.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QMargins>
#include <QStringList>

class QPushButton;
class QStatusBar;
class QToolBar;

// A memo of lines: the list of lines as the print commands add them and the
// page printing reads them, shown one view line per line (never wrapped) in
// its monospaced font, with both scroll bars. The print commands show it only
// read-only, so it offers no editing; the keys move its caret and scroll.
// Showing a print-out of any length costs no text layout: only the lines in
// sight are drawn.
class LineMemo : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LineMemo(QWidget* parent = nullptr);

    const QStringList& Lines() const { return lines; }
    // The list to add lines to; the view takes the change when next shown
    // or refreshed, with the caret after the last line added.
    QStringList& EditLines();
    void Clear();
    // Puts the caret on the first line.
    void MoveCaretToStart();
    // The line the caret is on.
    int CaretLine() const { return caretLine; }
    // Brings the view up to date with the list at once.
    void Refresh();

    bool isReadOnly() const { return readOnly; }
    void setReadOnly(bool on) { readOnly = on; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateScrollBars();
    void MoveCaret(int line);

    QStringList lines;
    bool stale = false;
    bool caretAtStart = false;
    bool readOnly = false;
    int caretLine = 0;
    int widestLine = 0; // characters
};

class TTiskF : public QDialog {
    Q_OBJECT

public:
    explicit TTiskF(QWidget* parent = nullptr);
    ~TTiskF() override;

    QToolBar* ToolBar1 = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Print = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    LineMemo* R_Out = nullptr;

    // Centres the window, its frame included, on the primary screen, kept
    // inside the part of it that windows may take (shrunk where it is
    // larger). The window manager tells the frame only once it has framed the
    // shown window: until then the frame it can expect is taken, and when the
    // real one differs the window is centred again.
    void CmCreate();
    // Runs at every activation: translates the window.
    void CmAkt();
    void ApplyLanguage();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CentreWithFrame(QMargins frame);
    // Centres again when the window is framed and its frame is not the one
    // it was centred with.
    void TakeRealFrame();

    QMargins centredFrame;
    bool watchingWindow = false;
};

// The program's one instance, created at start-up.
extern TTiskF* TiskF;

// Where a window of `windowSize` stands centred on a screen of `screenSize`
// (each halving truncated toward zero; a window larger than the screen gets a
// negative position).
QPoint CentredPosition(const QSize& screenSize, const QSize& windowSize);

// Prints the lines of TiskF's memo on the printer of the last printer set-up
// (platform::CurrentPrinter), in portrait, with the memo's font at the size
// that fits 75 lines between the top and bottom margins, one printed line per
// memo line and a new page at every page-break line. A failure of the print
// system shows the translated "Print error" once.
void PrintMemo(const PrintMargins& margins);
