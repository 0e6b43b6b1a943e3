#pragma once

#include <QString>

// The whole number that a saved text or a server row begins with; 0 for an
// absent or empty text, or one that does not begin with a digit.
int leadingNumber(const QString& text);
