#pragma once

#include <QString>

class QLabel;

// Texts that come from the web service (server names, countries) are shown as
// plain text, never as markup, and only as much of them as a line can hold:
// laying out a text of megabytes would stall the window.
namespace ServiceText {

// More characters than any row or label of the application can show.
constexpr qsizetype kMaxShownCharacters = 256;

// The first line of `text`, cut to kMaxShownCharacters with an ellipsis.
inline QString bounded(const QString& text) {
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end < 0) {
        end = text.size();
    }
    if (end > kMaxShownCharacters) {
        return text.left(kMaxShownCharacters - 1) + QChar(0x2026);
    }
    return text.left(end);
}

// Shows `text` in `label` as plain text, bounded, and drawn elided at the
// right to the label's width.
void show(QLabel* label, const QString& text);

} // namespace ServiceText
