/*
 * Joins the base URL and a script name as plain text and passes the result to formRequestURL. The
 * server list and live IP formats add no slash between the two, so the base must bring its own.
 */
#include "App/Source/Connection/FormAddresses.h"

QUrl serverListURL(const QString& baseURL) {
    return formRequestURL(baseURL + QStringLiteral("serverlist.php"));
}

QUrl loginURL(const QString& baseURL) {
    return formRequestURL(baseURL + QStringLiteral("/login.php"));
}

QUrl signupURL(const QString& baseURL) {
    return formRequestURL(baseURL + QStringLiteral("/addfreeclient.php"));
}

QUrl forgotURL(const QString& baseURL) {
    return formRequestURL(baseURL + QStringLiteral("/fgpwd.php"));
}

QUrl liveIPURL(const QString& baseURL) {
    return formRequestURL(baseURL + QStringLiteral("liveip.php"));
}

// A path ending in "liveip.php" comes out ending in "liveip.php/"; an empty path, or one that
// already ends in "/", stays as it is.
QUrl formRequestURL(const QString& address) {
    QUrl url(address);
    const QString path = url.path();
    if (!path.isEmpty() && !path.endsWith(u'/')) {
        url.setPath(path + u'/');
    }
    return url;
}
