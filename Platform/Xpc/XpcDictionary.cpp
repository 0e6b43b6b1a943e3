/*
 * Builds replies and stores or looks up a message's named byte strings.
 */
#include "Platform/Xpc/XpcDictionary.h"

XpcDictionary XpcDictionary::createReply(const XpcDictionary& request) {
    XpcDictionary reply;
    reply.messageId_ = request.messageId_;
    reply.isReply_ = true;
    return reply;
}

std::string XpcDictionary::data(const std::string& key) const {
    const auto found = entries_.find(key);
    // An absent key and an empty value look the same here; contains() tells them apart.
    return found == entries_.end() ? std::string() : found->second;
}

bool XpcDictionary::contains(const std::string& key) const {
    return entries_.count(key) != 0;
}

void XpcDictionary::setData(const std::string& key, std::string bytes) {
    entries_[key] = std::move(bytes);
}
