#include "platform/CutLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

namespace platform {

// Texts from the instrument, from files or typed by the user: never markup.
CutLabel::CutLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

CutLabel::CutLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString CutAtEnd(const QString& text, const QFontMetrics& metrics, int width) {
    // One line: a status or caption text with a line break shows its first.
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    if (line.size() == text.size() && metrics.horizontalAdvance(text) <= width)
        return text;
    // Qt's eliding keeps the two halves of a surrogate pair together.
    QString cut = metrics.elidedText(line, Qt::ElideRight, std::max(width, 0));
    if (cut == line && line.size() != text.size())
        cut += QChar(0x2026);
    return cut.isEmpty() ? QString(QChar(0x2026)) : cut;
}

QSize CutLabel::OneLine(QSize hint) const {
    // Only the first line is shown.
    if (!wordWrap() && text().contains(QLatin1Char('\n'))) {
        const QMargins around = contentsMargins();
        hint.setHeight(fontMetrics().height() + 2 * margin() + around.top() + around.bottom());
    }
    return hint;
}

QSize CutLabel::sizeHint() const {
    return OneLine(QLabel::sizeHint());
}

QSize CutLabel::minimumSizeHint() const {
    // The same whatever the text, so that no text changes its window's least
    // size.
    QSize least = OneLine(QLabel::minimumSizeHint());
    const QMargins around = contentsMargins();
    least.setWidth(fontMetrics().horizontalAdvance(QChar(0x2026)) + 2 * margin() + around.left() +
                   around.right() + std::max(indent(), 0));
    return least;
}

QRect CutLabel::TextRect() const {
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int shift = indent();
    if (shift < 0 && frameWidth() > 0)
        shift = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (shift > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + shift);
        else if (align & Qt::AlignRight)
            area.setRight(area.right() - shift);
    }
    return area;
}

QString CutLabel::ShownText() const {
    if (textFormat() == Qt::RichText)
        return text();
    return CutAtEnd(text(), fontMetrics(), TextRect().width());
}

bool CutLabel::IsCut() const {
    return ShownText() != text();
}

void CutLabel::UpdateToolTip() {
    const QString tip = IsCut() ? text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}

bool CutLabel::event(QEvent* event) {
    // The text may have changed since the last paint.
    if (event->type() == QEvent::ToolTip)
        UpdateToolTip();
    return QLabel::event(event);
}

void CutLabel::paintEvent(QPaintEvent* event) {
    UpdateToolTip();
    if (!IsCut() || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, TextRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

void CutLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

CutLabel* AddStatusText(QStatusBar* bar, const char* name) {
    auto* label = new CutLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    bar->addWidget(label, 1);
    return label;
}

void ShowStatusText(QLabel* label, const QString& text) {
    label->setText(text);
    label->repaint();
}

} // namespace platform
