#pragma once

#include <cstdint>
#include <map>
#include <string>

// One message on the helper's channel: named data values (byte strings) plus
// the routing that ties a reply to the request it answers.
class XpcDictionary {
public:
    XpcDictionary() = default;

    // An empty reply to `request`; it reaches that request's reply handler only.
    static XpcDictionary createReply(const XpcDictionary& request);

    // The value under `key`; zero bytes when the key is absent.
    std::string data(const std::string& key) const;
    bool contains(const std::string& key) const;
    void setData(const std::string& key, std::string bytes);
    const std::map<std::string, std::string>& entries() const { return entries_; }

    // Routing: a request that wants a reply carries a non-zero id; its reply
    // carries the same id and the reply mark.
    std::uint64_t messageId() const { return messageId_; }
    void setMessageId(std::uint64_t id) { messageId_ = id; }
    bool isReply() const { return isReply_; }
    void setReply(bool isReply) { isReply_ = isReply; }

private:
    std::map<std::string, std::string> entries_;
    std::uint64_t messageId_ = 0;
    bool isReply_ = false;
};
