/*
 * Builds the server message for a connect from one stored row, with the protocol and credentials
 * supplied by the caller.
 */
#include "App/Screens/RowServer.h"

#include "App/Source/Models/LeadingInteger.h"

kavrin::Server serverFromRow(const ServerRow& row, VPNProtocol protocol, const std::string& login,
                             const std::string& password) {
    kavrin::Server server;
    server.set_id(1);
    server.set_country(row.at("country"));
    server.set_name(row.at("country"));
    server.set_dns(row.at("dns"));
    // The row keeps the port as text while the message takes a number, so it is converted here.
    server.set_port(leadingDigits(QString::fromStdString(row.at("port"))));
    server.set_protocol(toXpcProtocol(protocol));
    server.set_login(login);
    server.set_password(password);
    return server;
}
