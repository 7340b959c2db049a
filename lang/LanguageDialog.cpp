#include "lang/LanguageDialog.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int RowHeight = 17;

// The font of the names and the buttons. Qt fonts cover every script, so the
// language's character set is kept beside the font as the "charset" property.
void SetOwnFont(QWidget* widget, int charset) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(9);
    font.setBold(true);
    widget->setFont(font);
    widget->setProperty("charset", charset & 0xFF);
}

// The top of the Ok and Cancel buttons.
int ButtonTop(int shown) {
    return 20 * shown + 20;
}

// The dialog, fixed at its outer size with the frame included and centred on
// the desktop. The window manager tells the frame only once it has framed the
// shown window, so the dialog starts from the frame it can expect and, when
// its window is first exposed (before anything in it is painted), takes the
// real frame and centres itself again.
class LanguageDialog : public QDialog {
public:
    explicit LanguageDialog(int shown)
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
          shown(shown) {
        FitFrame(ExpectedWindowFrame(this));
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // The native window exists from the first show on.
        if (QWindow* window = windowHandle(); window && !watchingWindow) {
            window->installEventFilter(this);
            watchingWindow = true;
        }
        FitRealFrame();
    }

    void moveEvent(QMoveEvent* event) override {
        QDialog::moveEvent(event);
        // Window managers move a window when they frame it.
        FitRealFrame();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == windowHandle() && event->type() == QEvent::Expose)
            FitRealFrame();
        return QDialog::eventFilter(watched, event);
    }

private:
    // Before it is exposed, a window may not be framed yet and then reports
    // no frame at all.
    void FitRealFrame() {
        if (const QWindow* window = windowHandle(); window && window->isExposed())
            FitFrame(window->frameMargins());
    }

    void FitFrame(QMargins frame) {
        if (fitted && frame == fittedFrame)
            return;
        fitted = true;
        fittedFrame = frame;
        setFixedSize(LanguageDialogClientSize(shown, frame));
        // A window's position is that of its frame.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() -
                 QRect(QPoint(), LanguageDialogSize(shown)).center());
    }

    const int shown;
    bool fitted = false;
    QMargins fittedFrame;
    bool watchingWindow = false;
};

} // namespace

QSize ClientSizeFor(QSize outer, QMargins frame) {
    return QSize(outer.width() - frame.left() - frame.right(),
                 outer.height() - frame.top() - frame.bottom())
        .expandedTo(QSize(0, 0));
}

QSize LanguageDialogClientSize(int shown, QMargins frame) {
    const QSize buttons(ButtonWidth + 16 + ButtonWidth, ButtonTop(shown) + ButtonHeight);
    return ClientSizeFor(LanguageDialogSize(shown), frame).expandedTo(buttons);
}

bool SelectLanguage() {
    const int shown = std::clamp(LanguageCount, 0, MaxDialogLanguages);
    LanguageDialog dialog(shown);
    dialog.setObjectName(QStringLiteral("LanguageDialog"));
    dialog.setWindowTitle(QStringLiteral("Language"));

    std::vector<QRadioButton*> buttons;
    for (int i = 0; i < shown; ++i) {
        const int top = 8 + 20 * i;
        auto* name = new QLabel(LanguageNames[i], &dialog);
        name->setObjectName(QStringLiteral("LanguageName%1").arg(i));
        name->setGeometry(28, top, 180, RowHeight);
        SetOwnFont(name, LanguageCharsets[i]);

        // All radio buttons share the dialog as parent, so they form one group.
        auto* button = new QRadioButton(&dialog);
        button->setObjectName(QStringLiteral("LanguageButton%1").arg(i));
        button->setGeometry(8, top, 20, RowHeight);
        button->setChecked(i == CurrentLanguage);
        buttons.push_back(button);
    }

    const int buttonTop = ButtonTop(shown);
    auto* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setGeometry(8, buttonTop, ButtonWidth, ButtonHeight);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(ok->width() + 16, buttonTop, ButtonWidth, ButtonHeight);
    for (QPushButton* button : {ok, cancel}) {
        SetOwnFont(button, LanguageCharset());
        // Neither is the default button: Enter chooses nothing.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    if (platform::CurrentDialogs().ShowModal(dialog) != QDialog::Accepted)
        return false;
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        if (buttons[i]->isChecked())
            CurrentLanguage = i;
    }
    return true;
}
