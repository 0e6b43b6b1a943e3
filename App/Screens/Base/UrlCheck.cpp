/*
 * Judges a URL by code points: the scheme first, then the permitted characters, then the split
 * point, then the pieces behind it. The part before the split is held only to the character test,
 * so it may mix letters and hyphens, while a later piece may not.
 */
#include "App/Screens/Base/UrlCheck.h"

#include <unicode/uchar.h>

#include <QList>

namespace {

// ICU's \w: alphabetic, marks, decimal digits, connector punctuation, ZWNJ, ZWJ.
bool isWordCharacter(char32_t c) {
    if (c == 0x200C || c == 0x200D) {
        return true;
    }
    const auto ch = static_cast<UChar32>(c);
    const auto mask = U_GET_GC_MASK(ch);
    return u_hasBinaryProperty(ch, UCHAR_ALPHABETIC) ||
           (mask & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool isSeparator(char32_t c) {
    return c == U'.' || c == U'/' || c == U'|';
}

// A piece after the split point: all word characters, or all hyphens and underscores.
class PieceCheck {
public:
    // Both flags start true, so an empty piece passes. In "a-b" the "a" clears allDash_ and the
    // "-" clears allWord_, so it fails; an underscore clears neither.
    void add(char32_t c) {
        allWord_ = allWord_ && isWordCharacter(c);
        allDash_ = allDash_ && (c == U'-' || c == U'_');
    }
    bool passes() const { return allWord_ || allDash_; }

private:
    bool allWord_ = true;
    bool allDash_ = true;
};

// "a|b|c" splits at 3, its last bar; "a|b.c" also splits at 3, because a full stop or slash wins
// over the bar before it.
qsizetype splitPoint(const QList<uint>& rest) {
    qsizetype lastBar = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == U'.' || rest[i] == U'/') {
            return i;
        }
        if (rest[i] == U'|') {
            lastBar = i;
        }
    }
    return lastBar;
}

} // namespace

bool isAcceptableAlternateUrl(const QString& text) {
    qsizetype schemeLength = 0;
    if (text.startsWith(QLatin1String("http://"))) {
        schemeLength = 7;
    } else if (text.startsWith(QLatin1String("https://"))) {
        schemeLength = 8;
    } else {
        return false;
    }
    // In UCS-4 a character outside the basic plane is one element, not two surrogates that would
    // each fail the word test.
    const QList<uint> rest = text.mid(schemeLength).toUcs4();
    for (const uint c : rest) {
        if (!isWordCharacter(c) && c != U'-' && !isSeparator(c)) {
            return false;
        }
    }
    const qsizetype split = splitPoint(rest);
    if (split < 0) {
        return false;
    }
    PieceCheck piece;
    for (qsizetype i = split + 1; i < rest.size(); ++i) {
        if (isSeparator(rest[i])) {
            if (!piece.passes()) {
                return false;
            }
            piece = PieceCheck();
        } else {
            piece.add(rest[i]);
        }
    }
    // The last piece has no separator behind it to trigger the check in the loop, so it is judged
    // here.
    return piece.passes();
}
