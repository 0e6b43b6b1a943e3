#pragma once

#include <QString>

// A service reply as it may go into the log: at most its first
// kLoggedCharacters, and the value of every "psk" key (a server's pre-shared
// key in the server list) reads "(hidden)"; a key cut off by the bound is left
// out with what follows it. Everything else stays as received.
constexpr qsizetype kLoggedCharacters = 1024;
QString loggedResponseText(const QString& text);

// What the log line adds after the logged text: the reply's size when the
// text was cut, else nothing.
QString loggedResponseSize(const QString& text);
