#pragma once

#include <cstdint>

#include <QJsonValue>
#include <QString>

// How the web service's replies give integers: a JSON number is truncated, a
// text is read as an optional sign and decimal digits after leading blanks
// (0 when it starts otherwise), anything else is 0. Values beyond the 32-bit
// range are clamped to it.
int32_t integerValue(const QJsonValue& value);
int32_t leadingInteger(const QString& text);
