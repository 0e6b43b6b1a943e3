#pragma once

#include <QString>

#include <cstdint>

// The whole number a text begins with: blanks, an optional sign and decimal
// digits; 0 when the text starts otherwise. A value beyond the 32-bit range is
// clamped to it, so a number too large for an id, a port or a time still reads
// as large rather than as absent.
int32_t leadingInteger(const QString& text);

// The same reading of a text that must begin with a digit (saved ids and
// indexes, stored ports): no blanks, no sign; 0 when it starts otherwise.
int32_t leadingDigits(const QString& text);
