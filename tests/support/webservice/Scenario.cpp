/*
 * Keeps the current scenario's name and rewrites finished replies according to it. apply() offers
 * a reply to HostileReplies first, then handles the cases that concern several kinds of route, and
 * leaves the rest to one helper for lists and one for forms. A name that has no meaning for a
 * route leaves its reply as it was.
 */
#include "tests/support/webservice/Scenario.h"

#include "tests/support/webservice/HostileReplies.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace {

// "normal", "trickle" and "stall" match no branch in apply(), which returns their replies
// unchanged; the slow sending of the last two is done by sendSlowly().
constexpr std::array kNames = {
    "normal", "status-0", "status-text-1", "status-1-without-server", "status-2",
    "wrong-content-type", "html-labelled-json", "text-json-without-charset", "latin1-charset",
    "latin1-without-charset", "not-found", "server-error", "empty-body", "html-page",
    "invalid-utf8", "capitalised-success", "without-message", "json-array", "slow",
    // Replies that come too slowly (SlowReplies.h).
    "trickle", "stall"};

constexpr auto kSlowDelay = std::chrono::seconds(2);

const char kHtmlPage[] = "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>"
                         "<body><p>We will be back soon.</p></body></html>\n";

// Code points above U+00FF become '?'.
std::string utf8ToLatin1(const std::string& text) {
    std::string latin1;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the whole sequence, so the input has to be well-formed
        // UTF-8 for the loop to stay in step.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 1) {
            latin1 += text[i];
        } else if (length == 2 && lead <= 0xC3) {
            // Lead bytes up to 0xC3 cover the code points up to U+00FF. For é, the bytes C3 A9
            // give (3 << 6) | 0x29 = 0xE9.
            latin1 += static_cast<char>(((lead & 0x1F) << 6) |
                                        (static_cast<unsigned char>(text[i + 1]) & 0x3F));
        } else {
            latin1 += '?';
        }
        i += length;
    }
    return latin1;
}

Reply listScenario(const std::string& name, Reply normal) {
    if (name == "status-0") {
        return {200, "application/json", R"({"status":0,"msg":"No servers for this protocol."})"};
    }
    if (name == "status-text-1") {
        // Unlike in formScenario, parse() throws here if the body is not JSON.
        nlohmann::json reply = nlohmann::json::parse(normal.body);
        reply["status"] = "1";
        normal.body = reply.dump();
    } else if (name == "status-1-without-server") {
        normal.body = R"({"status":1})";
    } else if (name == "status-2") {
        normal.body = R"({"status":2,"msg":"Under maintenance."})";
    } else if (name == "html-labelled-json") {
        normal.contentType = "text/html";
    } else if (name == "text-json-without-charset") {
        normal.contentType = "text/json";
    } else if (name == "latin1-charset") {
        // Here the label matches the re-encoded bytes; under "latin1-without-charset" the same
        // bytes go out with no hint of their encoding.
        normal = {200, "application/json; charset=iso-8859-1", utf8ToLatin1(normal.body)};
    } else if (name == "latin1-without-charset") {
        normal = {200, "text/html", utf8ToLatin1(normal.body)};
    }
    return normal;
}

// The account forms' replies as a service might change them.
Reply formScenario(const std::string& name, Reply normal) {
    if (name == "json-array") {
        return {200, "application/json", R"(["success"])"};
    }
    if (name != "capitalised-success" && name != "without-message") {
        return normal;
    }
    // A body that is not a JSON object is passed on untouched instead of throwing.
    nlohmann::json reply = nlohmann::json::parse(normal.body, nullptr, false);
    if (!reply.is_object()) {
        return normal;
    }
    // Only a success is respelled, so a refusal keeps its result under this scenario.
    if (name == "capitalised-success" && reply.value("result", "") == "success") {
        reply["result"] = "Success";
    } else if (name == "without-message") {
        reply.erase("message");
    }
    normal.body = reply.dump();
    return normal;
}

} // namespace

bool Scenario::isKnown(const std::string& name) {
    // set() does not check its argument, so this is the place to find out whether a name exists.
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end() ||
           HostileReplies::isScenario(name);
}

void Scenario::set(const std::string& name) {
    std::lock_guard lock(mutex_);
    name_ = name;
}

std::string Scenario::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

Reply Scenario::apply(RouteKind kind, Reply normal) const {
    std::string name;
    {
        // The lock covers only the copy. Held any longer, it would make set() and other replies
        // wait out the two seconds of "slow".
        std::lock_guard lock(mutex_);
        name = name_;
    }
    // `normal` is passed by const reference and stays whole for the branches below when no hostile
    // reply comes back.
    if (auto hostile = HostileReplies::apply(name, kind, normal)) {
        return *hostile;
    }
    if (name == "slow") {
        // The unchanged reply follows after the delay, whatever the kind of route.
        std::this_thread::sleep_for(kSlowDelay);
    } else if (name == "not-found") {
        return {404, "text/html", "<html><body>Not Found</body></html>"};
    } else if (name == "server-error") {
        return {500, "text/html", "<html><body>Internal Server Error</body></html>"};
    } else if (name == "wrong-content-type" && kind != RouteKind::Page) {
        // Lists, flags and forms keep their status and body; only the label is wrong.
        normal.contentType = "text/plain";
    } else if (name == "empty-body" && (kind == RouteKind::List || kind == RouteKind::Form)) {
        normal.body.clear();
    } else if (name == "html-page" && (kind == RouteKind::List || kind == RouteKind::Form)) {
        return {200, "text/html", kHtmlPage};
    } else if (name == "invalid-utf8" && kind == RouteKind::Form) {
        // The byte 0xE9 announces a three-byte UTF-8 sequence, but a quote follows it, so the text
        // cannot be decoded.
        return {200, "application/json", "{\"result\":\"caf\xe9\"}"};
    } else if (kind == RouteKind::List) {
        return listScenario(name, std::move(normal));
    } else if (kind == RouteKind::Form) {
        return formScenario(name, std::move(normal));
    }
    return normal;
}
