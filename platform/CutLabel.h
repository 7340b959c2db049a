#pragma once
// A label whose text never widens its window: a text longer than the label's
// place is shown cut at its end with "…", and the full text is its tooltip.
// The text itself stays whole (text() gives it back as it was set), so what
// is stored or copied from the label loses nothing.
#include <QLabel>

class QStatusBar;

namespace platform {

class CutLabel : public QLabel {
    Q_OBJECT

public:
    explicit CutLabel(QWidget* parent = nullptr);
    CutLabel(const QString& text, QWidget* parent = nullptr);

    // As wide as the text when there is room, but asks for no more than the
    // mark "…" as its least width.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // True while the label shows less than its whole text.
    bool IsCut() const;
    // The text as the label shows it.
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize OneLine(QSize hint) const;
    QRect TextRect() const;
    // The tooltip is the full text exactly while the text is cut.
    void UpdateToolTip();
};

// The status bar's one text, added to `bar`: cut to what the bar shows, so
// that no status text widens its window.
CutLabel* AddStatusText(QStatusBar* bar, const char* name);
// Shows `text` in the status text at once: progress texts must show while
// long work keeps the event loop from running.
void ShowStatusText(QLabel* label, const QString& text);

// The end of `text` cut, with "…", to what `width` pixels of `metrics` show.
QString CutAtEnd(const QString& text, const QFontMetrics& metrics, int width);

} // namespace platform
