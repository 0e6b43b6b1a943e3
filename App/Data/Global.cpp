/*
 * Guards the account state shared by the screens with one mutex, which each getter and setter
 * holds for a single copy or move. Getters return copies, so no caller holds a reference into the
 * guarded fields.
 */
#include "App/Data/Global.h"

#include "Platform/Lifetime/SharedInstance.h"

Global& Global::sharedInstance() {
    return SharedInstance<Global>::current();
}

// The copied pointer keeps the model alive even if another thread replaces it right after. The
// lock covers the pointer, not the model it points to, which callers share.
std::shared_ptr<QTLogin> Global::LoginModel() const {
    MutexLock lock(mutex_);
    return loginModel_;
}
void Global::setLoginModel(std::shared_ptr<QTLogin> value) {
    MutexLock lock(mutex_);
    loginModel_ = std::move(value);
}

std::shared_ptr<QTServer> Global::ServerModel() const {
    MutexLock lock(mutex_);
    return serverModel_;
}
void Global::setServerModel(std::shared_ptr<QTServer> value) {
    MutexLock lock(mutex_);
    serverModel_ = std::move(value);
}

std::shared_ptr<IP> Global::ip() const {
    MutexLock lock(mutex_);
    return ip_;
}
void Global::setIp(std::shared_ptr<IP> value) {
    MutexLock lock(mutex_);
    ip_ = std::move(value);
}

std::int32_t Global::ServerIndex() const {
    MutexLock lock(mutex_);
    return serverIndex_;
}
void Global::setServerIndex(std::int32_t value) {
    MutexLock lock(mutex_);
    serverIndex_ = value;
}

std::optional<std::string> Global::UserName() const {
    MutexLock lock(mutex_);
    return userName_;
}
void Global::setUserName(std::optional<std::string> value) {
    MutexLock lock(mutex_);
    userName_ = std::move(value);
}

std::optional<std::string> Global::Password() const {
    MutexLock lock(mutex_);
    return password_;
}
// An empty optional clears the stored value.
void Global::setPassword(std::optional<std::string> value) {
    MutexLock lock(mutex_);
    password_ = std::move(value);
}
