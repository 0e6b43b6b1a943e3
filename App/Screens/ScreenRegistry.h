#pragma once

#include "Platform/Storyboard/ControllerRegistry.h"

// Registers the controller class of every screen of the main interface file,
// under the class name the file uses. The connect window's controller needs
// the application delegate and is registered by main().
void registerScreens(ControllerRegistry& registry);
