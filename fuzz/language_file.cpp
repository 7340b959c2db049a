// A language file: any file loads into the message tables without running
// past them, and the texts it holds are looked up.
#include "fuzz/LanguageFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const QString folder = [] {
        const QString path = fuzz::LanguageFolder();
        fuzz::WriteScratchFile(QStringLiteral("language/messages_uk.txt"),
                               fuzz::Utf16File(QStringLiteral("File;\t\r\nOpen project;\t\r\n"
                                                              "Saved %s;\t\r\n")));
        return path;
    }();
    fuzz::WriteScratchFile(QStringLiteral("language/fuzz.txt"), data, size);
    CurrentLanguage = 1;
    fuzz::Check(LoadLanguage(), "loading the language");
    fuzz::Check(MessageCount >= 0 && MessageCount <= MaxLoadedMessages, "message count");
    fuzz::TranslateSome();
    return 0;
}
