#include "print/Print.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "print/PagePrinter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

TTiskF* TiskF = nullptr;

LineMemo::LineMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // One view line per memo line, however long.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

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
        moveCursor(QTextCursor::Start);
}

void LineMemo::Refresh() {
    if (!stale)
        return;
    stale = false;
    setPlainText(lines.join(u'\n'));
    // Adding lines leaves the caret after the last one.
    moveCursor(caretAtStart ? QTextCursor::Start : QTextCursor::End);
    caretAtStart = false;
}

void LineMemo::showEvent(QShowEvent* event) {
    Refresh();
    QPlainTextEdit::showEvent(event);
}

TTiskF::TTiskF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TiskF"));
    TiskF = this;
    setWindowTitle(QStringLiteral("Print Preview"));
    QFont formFont(QStringLiteral("Arial"));
    formFont.setPixelSize(12);
    formFont.setBold(true);
    setFont(formFont);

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
    Cancel->setAutoDefault(false);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    ToolBar1->addWidget(Cancel);

    Print = new QPushButton(QIcon::fromTheme(QStringLiteral("document-print"),
                                             style()->standardIcon(QStyle::SP_DialogOkButton)),
                            QStringLiteral("Print"), ToolBar1);
    Print->setObjectName(QStringLiteral("Print"));
    Print->setFixedSize(120, 24);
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

    resize(577, 633);
    CmCreate();
}

TTiskF::~TTiskF() {
    if (TiskF == this)
        TiskF = nullptr;
}

QPoint CentredPosition(const QSize& screenSize, const QSize& windowSize) {
    // Integer division truncates toward zero, also for a negative difference.
    return {(screenSize.width() - windowSize.width()) / 2,
            (screenSize.height() - windowSize.height()) / 2};
}

void TTiskF::CmCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.topLeft() + CentredPosition(area.size(), frameGeometry().size()));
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
    if (event->type() == QEvent::WindowActivate)
        CmAkt();
    return QDialog::event(event);
}

void PrintMemo(const PrintMargins& margins) {
    if (!TiskF)
        return;
    LineMemo& memo = *TiskF->R_Out;
    PrinterPageDevice device(platform::CurrentPrinter(), memo.font(),
                             memo.palette().color(QPalette::Text));
    PrintLinesOnPages(device, memo.Lines(), margins, [] {
        platform::CurrentDialogs().ShowMessage(QApplication::activeWindow(),
                                               Translate(QStringLiteral("Print error")));
    });
}
