#include "print/PrintLines.h"

namespace {

QString PadRight(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), u' ');
}

} // namespace

QString PadLeft(const QString& text) {
    if (text.size() >= PrintFieldWidth)
        return text;
    return QString(PrintFieldWidth - text.size(), u' ') + text;
}

void PrintOut::AddLine(const QString& text) {
    lines.append(text);
    line.clear();
}

void PrintOut::NewLine() {
    lines.append(line);
    line.clear();
}

void PrintOut::Label(const QString& text) {
    line += PadRight(text, PrintLabelWidth);
    line += QStringLiteral(" : ");
}

void PrintOut::Field(const QString& text) {
    line += PadRight(text, PrintFieldWidth);
}

void PrintOut::RightField(const QString& text) {
    line += PadLeft(text);
}

void PrintOut::PageBreak() {
    lines.append(QString(FormFeed));
    lines.append(QString());
    line.clear();
}
