/*
 * Logs the closing notification's name, without calling the base class's windowWillClose.
 */
#include "App/Screens/Window/MainWindows.h"

#include "Platform/Log/Log.h"

void MainWindows::windowWillClose(const Notification& notification) {
    Log::notice("close notification %s", notification.name.toUtf8().constData());
}
