#include "App/Source/AppSharedObjects.h"

#include "Shared/Channel/HelperSocket.h"

// restService_ is declared before flagCache_, so it already exists when its pointer is taken.
AppSharedObjects::AppSharedObjects()
    : flagCache_(restService_.get()), connection_(helperSocketPath()) {}
