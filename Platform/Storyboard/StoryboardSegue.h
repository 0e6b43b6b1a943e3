#pragma once

#include <QString>

#include "Platform/Storyboard/StoryboardFile.h"

class StoryboardViewController;

// A segue about to run, as the source's prepare hook sees it: the destination
// exists, its view is not loaded yet.
struct StoryboardSegue {
    QString identifier;
    SegueKind kind;
    StoryboardViewController* sourceController;
    StoryboardViewController* destinationController; // null for a window scene
};
