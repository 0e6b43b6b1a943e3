/*
 * Walks the bytes once, counting open brackets outside strings, without recursion or allocation.
 */
#include "App/Data/JSONNesting.h"

namespace JSONNesting {

bool tooDeep(const QByteArray& json) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char byte : json) {
        if (inString) {
            // The byte after a backslash is skipped, so \" does not end the string.
            if (escaped) {
                escaped = false;
            } else if (byte == '\\') {
                escaped = true;
            } else if (byte == '"') {
                inString = false;
            }
            continue;
        }
        if (byte == '"') {
            inString = true;
        } else if (byte == '[' || byte == '{') {
            // Counted before the comparison: 64 levels pass, the 65th is refused.
            if (++depth > kMaxDepth) {
                return true;
            }
        } else if (byte == ']' || byte == '}') {
            --depth;
        }
    }
    return false;
}

const char* message() {
    return "The reply nests its values too deeply";
}

} // namespace JSONNesting
