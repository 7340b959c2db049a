#pragma once
// The print preview: a tool bar with a Cancel and a Print button above the
// memo R_Out that holds the lines of a print-out. The print commands fill the
// memo, show the window modally and, when it ends with Print (Accepted), call
// PrintMemo.
#include "print/PageLayout.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>

class QPushButton;
class QStatusBar;
class QToolBar;

// A memo of lines: the list of lines as the print commands add them and the
// page printing reads them, shown in a plain text view with one view line per
// line (no wrapping). The view is refreshed from the list when it is shown, so
// adding many lines costs no text layout.
class LineMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LineMemo(QWidget* parent = nullptr);

    const QStringList& Lines() const { return lines; }
    // The list to add lines to; the view takes the change when next shown.
    QStringList& EditLines();
    void Clear();
    // Puts the caret at the first line (otherwise it stays after the last
    // line added).
    void MoveCaretToStart();
    // Brings the view up to date with the list at once.
    void Refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList lines;
    bool stale = false;
    bool caretAtStart = false;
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

    // Centres the window on the primary screen.
    void CmCreate();
    // Runs at every activation: translates the window.
    void CmAkt();
    void ApplyLanguage();

protected:
    bool event(QEvent* event) override;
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
