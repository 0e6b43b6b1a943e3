#pragma once

#include <QString>

#include <cstdint>

// The whole number a text begins with: blanks, an optional sign and decimal
// digits; 0 when the text starts otherwise. A value beyond the 32-bit range is
// clamped to it, so a number too large for an id, a port or a time still reads
// as large rather than as absent.
int32_t leadingInteger(const QString& text);
