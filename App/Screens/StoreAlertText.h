#pragma once

#include "App/Data/StoreError.h"

#include <QString>

// What every screen tells the user when the server store cannot be opened,
// read or written.
QString storeAlertText(const StoreError& error);
