#pragma once

#include <QString>

// A service reply as it may go into the log: the value of every "psk" key
// (a server's pre-shared key in the server list) reads "(hidden)". Everything
// else stays as received.
QString loggedResponseText(const QString& text);
