#include "App/Data/Global.h"

#include "Platform/Lifetime/SharedInstance.h"

Global& Global::sharedInstance() {
    return SharedInstance<Global>::current();
}

std::shared_ptr<QTLogin> Global::LoginModel() const {
    return read(loginModel_);
}
void Global::setLoginModel(std::shared_ptr<QTLogin> value) {
    write(loginModel_, std::move(value));
}

std::shared_ptr<QTServer> Global::ServerModel() const {
    return read(serverModel_);
}
void Global::setServerModel(std::shared_ptr<QTServer> value) {
    write(serverModel_, std::move(value));
}

std::shared_ptr<IP> Global::ip() const {
    return read(ip_);
}
void Global::setIp(std::shared_ptr<IP> value) {
    write(ip_, std::move(value));
}

std::int32_t Global::ServerIndex() const {
    return read(serverIndex_);
}
void Global::setServerIndex(std::int32_t value) {
    write(serverIndex_, value);
}

std::optional<std::string> Global::UserName() const {
    return read(userName_);
}
void Global::setUserName(std::optional<std::string> value) {
    write(userName_, std::move(value));
}

std::optional<std::string> Global::Password() const {
    return read(password_);
}
void Global::setPassword(std::optional<std::string> value) {
    write(password_, std::move(value));
}
