#pragma once

#include <QByteArray>

// The one nesting rule for every JSON reply of the web service, checked on the
// raw bytes before any parser sees them: the replies nest three levels deep,
// and a hostile one nested thousands deep would exhaust the stack of the
// recursive code that copies or walks the parsed value.
namespace JSONNesting {

constexpr int kMaxDepth = 64;

// True when arrays and objects nest deeper than kMaxDepth. Brackets inside
// JSON strings do not count; bytes that are not JSON are left to the parser.
bool tooDeep(const QByteArray& json);

// The error text of a reply refused for its nesting.
const char* message();

} // namespace JSONNesting
