#pragma once

#include "App/Source/Models/VPN/ServerInfo.h"

#include <QObject>

// What the server menu reports to the view that shows it. Both operations are
// optional: a listener overrides those it answers.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onClose() {}
    virtual void onServerSelected(const ServerInfo& server) { static_cast<void>(server); }
};

Q_DECLARE_INTERFACE(EventListener, "org.kavrin.EventListener")
