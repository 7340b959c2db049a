#include "lang/LanguageDialog.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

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

} // namespace

bool SelectLanguage() {
    const int shown = std::clamp(LanguageCount, 0, MaxDialogLanguages);

    QDialog dialog;
    dialog.setObjectName(QStringLiteral("LanguageDialog"));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setWindowTitle(QStringLiteral("Language"));
    dialog.setFixedSize(200, 20 * shown + 90);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());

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

    const int buttonTop = 20 * shown + 20;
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
