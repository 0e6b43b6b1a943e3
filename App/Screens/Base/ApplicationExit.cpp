/*
 * Asks the running event loops to stop, then returns to its caller.
 */
#include "App/Screens/Base/ApplicationExit.h"

#include <QCoreApplication>

void endApplication(int status) {
    QCoreApplication::exit(status);
}
