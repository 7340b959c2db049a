// The master list messages_uk.txt: any list is read to its end, and each text
// the language lacks is collected in its ".todo" file.
#include "fuzz/LanguageFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const QString folder = [] {
        const QString path = fuzz::LanguageFolder();
        fuzz::WriteScratchFile(QStringLiteral("language/fuzz.txt"),
                               fuzz::Utf16File(QStringLiteral("File;Datei\r\nopen project;\t"
                                                              "Projekt öffnen\r\n")));
        return path;
    }();
    fuzz::WriteScratchFile(QStringLiteral("language/messages_uk.txt"), data, size);
    CurrentLanguage = 1;
    fuzz::Check(LoadLanguage(), "loading the language");
    fuzz::Check(MessageCount == 2, "the language file's entries");
    fuzz::TranslateSome();
    return 0;
}
