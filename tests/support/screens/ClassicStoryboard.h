#pragma once

#include "Platform/Storyboard/Storyboard.h"

#include <QString>

#include <memory>

// The application's main interface file with every screen registered, as the
// application makes it; null with `error` set when it cannot be made.
std::unique_ptr<Storyboard> makeClassicStoryboard(QString& error);
