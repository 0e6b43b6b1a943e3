#pragma once

#include "App/Data/Global.h"
#include "App/Flags/FlagCache.h"
#include "App/Screens/OneShotPingClient.h"
#include "App/Source/Connection/RestService.h"
#include "App/Source/Credentials/CredentialCallQueue.h"
#include "App/Source/Credentials/PasswordItems.h"
#include "App/Source/XPCConnection/XPCConnection.h"
#include "Platform/Lifetime/SharedInstance.h"
#include "Platform/Notification/NotificationCenter.h"

// The application's process-wide objects behind the shared accessors. Made
// after the QApplication and destroyed before it, in the reverse of the order
// below (each one may use those above it).
class AppSharedObjects {
public:
    AppSharedObjects();

private:
    SharedInstance<NotificationCenter> notificationCenter_;
    SharedInstance<Global> global_;
    SharedInstance<RestService> restService_;
    SharedInstance<FlagCache> flagCache_;
    SharedInstance<OneShotPingClient> pingClient_;
    SharedInstance<XPCConnection> connection_;
    SharedInstance<CredentialCallQueue> credentialCalls_;
    SharedInstance<PasswordItems> passwordItems_;
};
