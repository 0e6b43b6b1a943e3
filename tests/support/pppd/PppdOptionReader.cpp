/*
 * Splits pppd option text into words, resolving quotes, backslash escapes and comments.
 * readPppdWords alternates between skipping to the next word and reading it, and both steps move
 * one shared position forward through the text. Escapes are resolved while a word is read, so the
 * result holds the final characters.
 */
#include "tests/support/pppd/PppdOptionReader.h"

#include <cctype>

namespace {

// Keeps a reference to the text, which therefore has to outlive the scanner.
class WordScanner {
public:
    explicit WordScanner(const std::string& text) : text_(text) {}

    bool atEnd() const { return position_ >= text_.size(); }

    // Skips blanks and comments; false when no word is left.
    bool skipToWord() {
        // A # starts a comment only here, between words; inside a word, as in a#b, it is an
        // ordinary character.
        while (!atEnd()) {
            const char c = text_[position_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++position_;
            } else if (c == '#') {
                while (!atEnd() && text_[position_] != '\n') {
                    ++position_;
                }
            } else {
                return true;
            }
        }
        return false;
    }

    // Quotes may open and close within a word: ab"c d"e gives abc de, and "" gives an empty word.
    // An unclosed quote runs to the end of the text. Escapes count inside both kinds of quotes.
    std::string readWord() {
        std::string word;
        char quote = 0;
        while (!atEnd()) {
            const char c = text_[position_++];
            if (c == '\\') {
                readEscape(word);
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote == 0 && std::isspace(static_cast<unsigned char>(c))) {
                break;
            } else {
                word += c;
            }
        }
        return word;
    }

private:
    void readEscape(std::string& word) {
        // A backslash as the last character adds nothing.
        if (atEnd()) {
            return;
        }
        const char c = text_[position_++];
        switch (c) {
        // An escaped line break joins the two lines without adding a character.
        case '\n':
            return;
        case 'a':
            word += '\a';
            return;
        case 'b':
            word += '\b';
            return;
        case 'f':
            word += '\f';
            return;
        case 'n':
            word += '\n';
            return;
        case 'r':
            word += '\r';
            return;
        case 's':
            word += ' ';
            return;
        case 't':
            word += '\t';
            return;
        case 'v':
            word += '\v';
            return;
        case 'x':
            // At most two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A.
            word += static_cast<char>(readNumber(16, 2));
            return;
        default:
            if (c >= '0' && c <= '7') {
                // Steps back because the first octal digit is already consumed; \101 then gives 64
                // + 0 + 1 = 65.
                --position_;
                word += static_cast<char>(readNumber(8, 3));
            } else {
                word += c;
            }
        }
    }

    // Stops in front of the first character that is no digit of the base, leaving it for the word;
    // with no digit at all the value is 0.
    int readNumber(int base, int maxDigits) {
        int value = 0;
        for (int digits = 0; digits < maxDigits && !atEnd(); ++digits) {
            const char c =
                static_cast<char>(std::tolower(static_cast<unsigned char>(text_[position_])));
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            }
            if (digit < 0 || digit >= base) {
                break;
            }
            value = value * base + digit;
            ++position_;
        }
        return value;
    }

    const std::string& text_;
    std::size_t position_ = 0;
};

} // namespace

std::vector<std::string> readPppdWords(const std::string& text) {
    std::vector<std::string> words;
    WordScanner scanner(text);
    // skipToWord stops on a character that readWord consumes, so each round moves forward and the
    // loop ends.
    while (scanner.skipToWord()) {
        words.push_back(scanner.readWord());
    }
    return words;
}
