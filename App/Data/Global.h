#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "App/Data/IP.h"
#include "App/Data/QTLogin.h"
#include "App/Data/QTServer.h"
#include "Platform/Threading/Mutex.h"

// What the classic screens know about the signed-in account, for the life of
// the process. Every accessor is atomic on its own; nothing spans two of them.
template <typename T> class SharedInstance;

class Global {
public:
    static Global& sharedInstance();

    std::shared_ptr<QTLogin> LoginModel() const;
    void setLoginModel(std::shared_ptr<QTLogin> value);
    std::shared_ptr<QTServer> ServerModel() const;
    void setServerModel(std::shared_ptr<QTServer> value);
    std::shared_ptr<IP> ip() const;
    void setIp(std::shared_ptr<IP> value);
    // A server's sid, not a list position; 0 while none is chosen.
    std::int32_t ServerIndex() const;
    void setServerIndex(std::int32_t value);
    std::optional<std::string> UserName() const;
    void setUserName(std::optional<std::string> value);
    std::optional<std::string> Password() const;
    void setPassword(std::optional<std::string> value);

private:
    friend class SharedInstance<Global>;
    Global() = default;

    mutable Mutex mutex_;
    std::shared_ptr<QTLogin> loginModel_ GUARDED_BY(mutex_);
    std::shared_ptr<QTServer> serverModel_ GUARDED_BY(mutex_);
    std::shared_ptr<IP> ip_ GUARDED_BY(mutex_);
    std::int32_t serverIndex_ GUARDED_BY(mutex_) = 0;
    std::optional<std::string> userName_ GUARDED_BY(mutex_);
    std::optional<std::string> password_ GUARDED_BY(mutex_);
};
