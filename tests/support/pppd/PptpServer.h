/*
 * Builds a PPTP server message for tests, in which a caller may replace the address, login and
 * password while the id, country, name and port stay fixed.
 */
#pragma once

#include "Shared/Protocol/Xpc.pb.h"

#include <string>

inline kavrin::Server pptpServer(const std::string& dns = "pptp.example.net",
                                 const std::string& login = "alice",
                                 const std::string& password = "s3cret") {
    kavrin::Server server;
    server.set_id(3);
    server.set_country("Netherlands");
    server.set_name("Amsterdam");
    server.set_dns(dns);
    server.set_port(1723);
    server.set_protocol(kavrin::PPTP);
    server.set_login(login);
    server.set_password(password);
    return server;
}
