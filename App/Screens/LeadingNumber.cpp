/*
 * Builds the number digit by digit, so "12ab" gives 12, and a value too large for int gives 0.
 */
#include "App/Screens/LeadingNumber.h"

#include <limits>

int leadingNumber(const QString& text) {
    long long number = 0;
    for (const QChar c : text) {
        // QChar::isDigit also accepts digits of other scripts, which the second test turns away.
        if (!c.isDigit() || c.unicode() > '9') {
            break;
        }
        number = number * 10 + (c.unicode() - '0');
        if (number > std::numeric_limits<int>::max()) {
            return 0;
        }
    }
    return static_cast<int>(number);
}
