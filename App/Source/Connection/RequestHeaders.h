#pragma once

#include <QByteArray>

// "<executable>/<version> (Linux <kernel major.minor>)", in ASCII letters only.
QByteArray userAgent();

// The user's preferred languages, best first, as "tag;q=1, tag;q=0.9, ..."
// (at most six, down to 0.5).
QByteArray acceptLanguage();
