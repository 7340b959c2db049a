/*
 * Finds the string literals that C++ code passes as the first argument of the translation
 * functions, and lists the program's source files to scan. A Lexer turns the code into identifier,
 * literal and one-character punctuation tokens, each with the line it starts on. It skips blanks,
 * comments, numbers and character literals, and decodes escapes in the literals it keeps.
 * TranslatedTexts then looks for a listed function name followed by "(", tracks bracket depth to
 * find where the first argument ends, and collects the literals inside it, joining adjacent ones.
 * ProgramSourceFiles gathers the .h and .cpp files to feed it, in sorted order.
 */
#include "tests/lang/SourceTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

namespace {

// A literal's text is its decoded content, without quotes, prefix or suffix.
struct Token {
    enum Kind { Identifier, Literal, Punctuation } kind;
    QString text; // the name, the decoded literal or the one character
    int line;
};

// Names must match exactly, so MyTranslate or Translated never start a call.
const QSet<QString> TranslationFunctions = {
    QStringLiteral("Translate"),        QStringLiteral("TranslateFormat"),
    QStringLiteral("TranslateSpaced"),  QStringLiteral("TranslateColon"),
    QStringLiteral("TranslateExclaim"), QStringLiteral("TranslateEllipsis"),
    QStringLiteral("TranslateCStr"),
};

// These prefixes make a literal only when the quote follows the name directly, as in u8"x".
const QSet<QString> EncodingPrefixes = {QStringLiteral("u"), QStringLiteral("u8"),
                                        QStringLiteral("U"), QStringLiteral("L")};
const QSet<QString> RawPrefixes = {QStringLiteral("R"), QStringLiteral("uR"), QStringLiteral("u8R"),
                                   QStringLiteral("UR"), QStringLiteral("LR")};

// isLetterOrNumber also accepts non-ASCII letters and digits.
bool IsIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Returns -1 for any other character, which ends the digits of an escape.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Holds a reference to the code, so the string must outlive the lexer; pos is the next character
// to read and line is 1-based.
class Lexer {
public:
    explicit Lexer(const QString& code) : code(code) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        while (pos < code.size()) {
            const QChar c = code.at(pos);
            // Newlines get their own branch so that the line count follows them.
            if (c == QLatin1Char('\n')) {
                ++line;
                ++pos;
            } else if (c.isSpace()) {
                ++pos;
            } else if (StartsWith("//")) {
                // Stops before the newline, so the newline branch still counts it.
                while (pos < code.size() && code.at(pos) != QLatin1Char('\n'))
                    ++pos;
            } else if (StartsWith("/*")) {
                pos += 2;
                while (pos < code.size() && !StartsWith("*/"))
                    Advance();
                pos += 2;
            } else if (IsIdentifierChar(c) && !c.isDigit()) {
                // The line is taken before the name is read, so a literal's token keeps the line
                // of its prefix.
                const int start = line;
                const QString name = Identifier();
                if (Peek() == QLatin1Char('"') && EncodingPrefixes.contains(name))
                    tokens.push_back({Token::Literal, StringLiteral(), start});
                else if (Peek() == QLatin1Char('"') && RawPrefixes.contains(name))
                    tokens.push_back({Token::Literal, RawStringLiteral(), start});
                else if (Peek() == QLatin1Char('\'') && EncodingPrefixes.contains(name))
                    CharacterLiteral();
                else
                    tokens.push_back({Token::Identifier, name, start});
            } else if (c.isDigit()) {
                // Numbers are consumed whole so that the separator in 1'000 does not open a
                // character literal.
                Number();
            } else if (c == QLatin1Char('"')) {
                const int start = line;
                tokens.push_back({Token::Literal, StringLiteral(), start});
            } else if (c == QLatin1Char('\'')) {
                // Skipping character literals keeps '"' from opening a string.
                CharacterLiteral();
            } else {
                // Every other character becomes a token of its own, among them the brackets and
                // commas that TranslatedTexts counts.
                tokens.push_back({Token::Punctuation, QString(c), line});
                ++pos;
            }
        }
        return tokens;
    }

private:
    bool StartsWith(const char* text) const {
        return QStringView(code).mid(pos).startsWith(QLatin1String(text));
    }
    QChar Peek() const { return pos < code.size() ? code.at(pos) : QChar(); }
    void Advance() {
        if (code.at(pos) == QLatin1Char('\n'))
            ++line;
        ++pos;
    }

    QString Identifier() {
        const qsizetype start = pos;
        while (pos < code.size() && IsIdentifierChar(code.at(pos)))
            ++pos;
        return code.mid(start, pos - start);
    }

    // A number, digit separators and exponent signs included.
    void Number() {
        while (pos < code.size()) {
            const QChar c = code.at(pos);
            const QChar previous = code.at(pos - 1).toLower();
            // For example, 1'000 is taken whole because the apostrophe is followed by a digit, and
            // in 1e+5 the sign is taken because the previous character is e.
            if (IsIdentifierChar(c) || c == QLatin1Char('.') ||
                (c == QLatin1Char('\'') && pos + 1 < code.size() &&
                 IsIdentifierChar(code.at(pos + 1))) ||
                ((c == QLatin1Char('+') || c == QLatin1Char('-')) &&
                 (previous == QLatin1Char('e') || previous == QLatin1Char('p'))))
                ++pos;
            else
                break;
        }
    }

    // Decodes one escape sequence; pos stands after the backslash.
    void Escape(QString& out) {
        const QChar c = code.at(pos++);
        // Reads at most maxDigits hex digits; with no digit at all the value stays 0. For \x41 the
        // value is 4 × 16 + 1 = 65, which gives "A".
        auto hex = [&](int maxDigits) {
            char32_t value = 0;
            for (int digits = 0; digits < maxDigits && pos < code.size(); ++digits) {
                const int digit = HexDigit(code.at(pos));
                if (digit < 0)
                    break;
                value = value * 16 + char32_t(digit);
                ++pos;
            }
            return QString::fromUcs4(&value, 1);
        };
        // A character outside Latin-1 becomes 0 here and falls to the default branch.
        switch (c.toLatin1()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'a':
            out += QChar(7);
            break;
        case 'b':
            out += QChar(8);
            break;
        case 'f':
            out += QChar(12);
            break;
        case 'v':
            out += QChar(11);
            break;
        case 'x':
            out += hex(8);
            break;
        case 'u':
            out += hex(4);
            break;
        case 'U':
            out += hex(8);
            break;
        default:
            if (c >= QLatin1Char('0') && c <= QLatin1Char('7')) {
                uint value = c.unicode() - '0';
                // At most three octal digits in all; \101 gives 1 × 64 + 0 × 8 + 1 = 65.
                for (int i = 0; i < 2 && pos < code.size() && code.at(pos) >= QLatin1Char('0') &&
                                code.at(pos) <= QLatin1Char('7');
                     ++i)
                    value = value * 8 + (code.at(pos++).unicode() - '0');
                out += QChar(value);
            } else {
                out += c; // \\ \" \' \?
            }
        }
    }

    // A user-defined literal suffix such as _s belongs to the literal.
    void Suffix() {
        while (pos < code.size() && IsIdentifierChar(code.at(pos)))
            ++pos;
    }

    QString StringLiteral() {
        QString out;
        ++pos; // the opening quote
        // Adjacent literals such as "Joined " "text" come out as separate tokens; TranslatedTexts
        // joins them.
        while (pos < code.size() && code.at(pos) != QLatin1Char('"')) {
            if (code.at(pos) == QLatin1Char('\\')) {
                ++pos;
                Escape(out);
            } else {
                out += code.at(pos);
                Advance();
            }
        }
        ++pos; // the closing quote
        Suffix();
        return out;
    }

    QString RawStringLiteral() {
        ++pos; // the opening quote
        // The delimiter lies between the quote and "(". For R"x(Raw "text")x" the closing is )x",
        // and the content Raw "text" is taken as written, without decoding escapes.
        const qsizetype open = code.indexOf(QLatin1Char('('), pos);
        const QString closing = QLatin1Char(')') + code.mid(pos, open - pos) + QLatin1Char('"');
        const qsizetype end = code.indexOf(closing, open);
        const QString out = code.mid(open + 1, end - open - 1);
        // Newlines inside the raw content are counted here, because pos jumps over them.
        line += int(out.count(QLatin1Char('\n')));
        pos = end + closing.size();
        Suffix();
        return out;
    }

    void CharacterLiteral() {
        ++pos;
        // A backslash skips the character after it, so '\'' ends at its real closing quote.
        while (pos < code.size() && code.at(pos) != QLatin1Char('\'')) {
            if (code.at(pos) == QLatin1Char('\\'))
                ++pos;
            ++pos;
        }
        ++pos;
        Suffix();
    }

    const QString& code;
    qsizetype pos = 0;
    int line = 1;
};

// Only a punctuation token matches, so a literal "(" is never taken as a bracket.
bool IsPunctuation(const Token& token, const char* text) {
    return token.kind == Token::Punctuation && token.text == QLatin1String(text);
}

} // namespace

std::vector<SourceText> TranslatedTexts(const QString& code) {
    const std::vector<Token> tokens = Lexer(code).Run();
    std::vector<SourceText> texts;
    // k + 1 < size makes sure the token after the name exists.
    for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
        if (tokens[k].kind != Token::Identifier || !TranslationFunctions.contains(tokens[k].text) ||
            !IsPunctuation(tokens[k + 1], "("))
            continue;
        // The first argument: up to the closing parenthesis or the first
        // comma at the call's own level.
        int depth = 1;
        // True while the previous token was a literal; then the next literal is appended to the
        // last text, which keeps the line of the first literal.
        bool joining = false;
        for (std::size_t j = k + 2; j < tokens.size(); ++j) {
            const Token& token = tokens[j];
            if (IsPunctuation(token, "(") || IsPunctuation(token, "[") || IsPunctuation(token, "{"))
                ++depth;
            else if (IsPunctuation(token, ")") || IsPunctuation(token, "]") ||
                     IsPunctuation(token, "}"))
                --depth;
            // With TranslateFormat(QStringLiteral("Overwrite %s?"), QStringLiteral("name")), the
            // inner "(" raises depth to 2, its ")" lowers it to 1, and the comma at depth 1 ends
            // the scan before "name".
            if (depth == 0 || (depth == 1 && IsPunctuation(token, ",")))
                break;
            if (token.kind == Token::Literal) {
                if (joining)
                    texts.back().text += token.text;
                else
                    texts.push_back({token.text, token.line});
            }
            // Any token that is not a literal, such as ":" in a conditional, ends the joining, so
            // "A" and "B" stay two texts.
            joining = token.kind == Token::Literal;
        }
    }
    return texts;
}

QStringList ProgramSourceFiles(const QString& root) {
    QStringList files;
    const QStringList patterns = {QStringLiteral("*.h"), QStringLiteral("*.cpp")};
    const QDir top(root);
    // Files directly in the root are taken without descending.
    for (const QString& name : top.entryList(patterns, QDir::Files))
        files << top.filePath(name);
    for (const QString& folder : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Tests and benchmarks pass texts of their own; build folders hold
        // generated code.
        if (folder.startsWith(QLatin1String("build")) || folder == QLatin1String("tests") ||
            folder == QLatin1String("bench"))
            continue;
        QDirIterator it(top.filePath(folder), patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Sorting keeps the order of reported texts stable between runs.
    files.sort();
    return files;
}
