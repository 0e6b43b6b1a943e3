/*
 * Pulls the one client requirement out of an information property list: the XML is parsed, the
 * entry's shape is checked, and its text goes to CodeRequirement::parse(), whose result and error
 * are passed on unchanged.
 */
#include "Platform/Security/CodeSigning/AuthorizedClients.h"

#include "Platform/Security/CodeSigning/PropertyList.h"

std::optional<CodeRequirement> authorizedClientRequirement(std::string_view infoPlist,
                                                           std::string& error) {
    const auto list = parsePropertyList(infoPlist, error);
    if (!list) {
        return std::nullopt;
    }
    const PropertyListValue* clients = list->find("SMAuthorizedClients");
    // Two entries are refused just as none is, so there is no choosing between requirements.
    if (clients == nullptr || clients->kind != PropertyListValue::Kind::Array ||
        clients->items.size() != 1 ||
        clients->items.front().kind != PropertyListValue::Kind::String) {
        error = "SMAuthorizedClients must hold exactly one requirement text";
        return std::nullopt;
    }
    return CodeRequirement::parse(clients->items.front().text, error);
}
