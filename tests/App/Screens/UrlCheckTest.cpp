// The alternate-URL check: its verdicts, the same verdicts as the pattern run
// by ICU's regular-expression engine, and linear time on long failing texts.
#include "App/Screens/Base/AppEngine.h"

#include <gtest/gtest.h>
#include <unicode/uregex.h>

#include <QString>

#include <random>

namespace {

const char16_t kPattern[] = u"(http|https)://((\\w)*|([0-9]*)|([-|_])*)+"
                            u"([\\.|/]((\\w)*|([0-9]*)|([-|_])*))+";

// The pattern itself, matched against the whole text by ICU.
class IcuPattern {
public:
    IcuPattern() {
        UErrorCode status = U_ZERO_ERROR;
        regex_ = uregex_open(reinterpret_cast<const UChar*>(kPattern), -1, 0, nullptr, &status);
        EXPECT_TRUE(U_SUCCESS(status));
    }
    ~IcuPattern() { uregex_close(regex_); }

    bool matches(const QString& text) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU refers to the caller's characters and does not copy them, so the match has to run
        // while the text is alive.
        uregex_setText(regex_, reinterpret_cast<const UChar*>(text.utf16()),
                       static_cast<int32_t>(text.size()), &status);
        // ICU calls do nothing once the status holds an error, so the one check below covers both
        // calls.
        const bool matched = uregex_matches(regex_, -1, &status);
        EXPECT_TRUE(U_SUCCESS(status));
        return matched;
    }

private:
    URegularExpression* regex_ = nullptr;
};

TEST(UrlCheck, Verdicts) {
    const struct {
        const char* text;
        bool passes;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/some_path", true},
        {"http://10.0.0.1", true},
        {"http://example.com/", true},
        {"http://my-host.com", true},
        {"http://host.--", true},
        {"http://abc|def", true},
        {"http://example.com/a-b", false},
        {"http://example.my-domain.com", false},
        {"http://localhost", false},
        {"http://example.com:8080", false},
        {"http://example.com/?q", false},
        {"http://example.com/a=b", false},
        {"HTTP://example.com", false},
        {"ftp://example.com", false},
        {"http://", false},
        {" http://example.com", false},
        {"http://example.com ", false},
        {"http://пример.рф", true},
    };
    IcuPattern pattern;
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(AppEngine::validateUrl(text), c.passes) << c.text;
        // The table is held against the engine too, which tells a wrong expectation from a wrong
        // verdict.
        EXPECT_EQ(pattern.matches(text), c.passes) << "pattern disagrees on " << c.text;
    }
}

TEST(UrlCheck, AgreesWithThePatternOnRandomTexts) {
    // The letters, digit, underscore, hyphen and separators can match after the scheme; the colon,
    // question mark and space cannot.
    const QString alphabet = QStringLiteral("ab9é_-|./:? ");
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> length(0, 9);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> scheme(0, 3);
    // The index drawn above runs from 0 to 3, one per entry. "http:/" can pass when the first
    // random character is a slash; the empty scheme cannot, since the alphabet has no "h".
    const QString schemes[] = {QStringLiteral("http://"), QStringLiteral("https://"),
                               QStringLiteral("http:/"), QString()};
    IcuPattern pattern;
    int passing = 0;
    for (int i = 0; i < 40000; ++i) {
        QString text = schemes[scheme(random)];
        for (int n = length(random); n > 0; --n) {
            text += alphabet.at(pick(random));
        }
        const bool expected = pattern.matches(text);
        passing += expected ? 1 : 0;
        ASSERT_EQ(AppEngine::validateUrl(text), expected) << text.toStdString();
    }
    EXPECT_GT(passing, 1000) << "the texts hardly ever pass: the comparison shows little";
}

TEST(UrlCheck, DecidesAMillionCharacterFailingTextAtOnce) {
    // There is no separator and "!" matches nothing, so the text fails at its very end. The engine
    // is left out here, because nested repeats can make backtracking explode on such a text.
    const QString text =
        QStringLiteral("http://") + QString(1000000, QLatin1Char('a')) + QStringLiteral("!");
    EXPECT_FALSE(AppEngine::validateUrl(text));
    const QString passing =
        QStringLiteral("http://") + QString(1000000, QLatin1Char('a')) + QStringLiteral(".b");
    EXPECT_TRUE(AppEngine::validateUrl(passing));
}

} // namespace
