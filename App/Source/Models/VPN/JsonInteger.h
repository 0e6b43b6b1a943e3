#pragma once

#include <cstdint>

#include <QJsonValue>

// How the web service's replies give integers: a JSON number is truncated, a
// text is read by leadingInteger, anything else is 0. Values beyond the
// 32-bit range are clamped to it.
int32_t integerValue(const QJsonValue& value);
