#pragma once

#include <QString>
#include <QUrl>

// Where each form request goes: the address formed from the second base URL,
// with "/" appended to a non-empty path that lacks it. The sign-in, sign-up
// and reset formats put a "/" after the base URL's own, so their paths start
// with two slashes. (Qt's HTTP layer merges them into one on the wire.)
QUrl serverListURL(const QString& baseURL);
QUrl loginURL(const QString& baseURL);
QUrl signupURL(const QString& baseURL);
QUrl forgotURL(const QString& baseURL);
QUrl liveIPURL(const QString& baseURL);
QUrl formRequestURL(const QString& address);
