#pragma once

#include <QString>

// Whether `text` is an acceptable alternate URL: "http://" or "https://", then
// a host part before the first full stop or slash (or the last vertical bar
// when there is neither) made of word characters, hyphens and vertical bars,
// then pieces cut at every full stop, slash and vertical bar, each made only
// of word characters or only of hyphens and underscores (empty ones too).
// Word characters are those of ICU's \w. Decided in one pass over the text,
// however long it is.
bool isAcceptableAlternateUrl(const QString& text);
