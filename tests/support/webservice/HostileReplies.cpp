/*
 * Replaces an ordinary reply with a damaged or oversized one when the scenario concerns its route.
 * Flags get a fixed reply, while lists are parsed, altered and written out again. An empty
 * optional means that the scenario does not touch this reply, and the caller then goes on with the
 * normal one.
 */
#include "tests/support/webservice/HostileReplies.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <array>
#include <mutex>

using nlohmann::json;

namespace {

// A new scenario needs an entry here as well as its branch below, because apply() turns away names
// that are not listed.
constexpr std::array kNames = {
    "deep-nesting",      "huge-name",          "html-names",  "many-servers", "servers-10000",
    "wrong-shape-array", "wrong-shape-object", "wrong-types", "huge-flag",    "non-image-flag"};

constexpr int kDeepNesting = 50000;
constexpr std::size_t kHugeNameBytes = 10 * 1024 * 1024;
constexpr int kManyServers = 100000;
constexpr int kTenThousandServers = 10000;
constexpr int kHugeFlagSide = 5600;
const char kMarkup[] = "<b>bold</b><img src=x>";

const char kJson[] = "application/json";

std::string deeplyNested() {
    return std::string(kDeepNesting, '[') + std::string(kDeepNesting, ']');
}

std::string hugeFlag() {
    static std::once_flag made;
    static std::string png;
    // Concurrent requests may arrive here together: one encodes the picture and the others wait,
    // then all copy the same bytes. Encoding once matters, since the raw image takes 5600 x 5600 x
    // 4 = 125,440,000 bytes.
    std::call_once(made, [] {
        QImage image(kHugeFlagSide, kHugeFlagSide, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        png = bytes.toStdString();
    });
    return png;
}

// The per-protocol list ("server", "name") or the full list ("servers",
// "country"), changed by the scenario.
std::optional<Reply> changedList(const std::string& name, const Reply& normal) {
    // With exceptions off, a malformed body gives a discarded value, which is no object and so
    // ends in the check below.
    json reply = json::parse(normal.body, nullptr, false);
    const bool full = reply.contains("servers");
    if (!reply.is_object() || !(full || reply.contains("server"))) {
        return std::nullopt; // a form reply that is no server list
    }
    json& servers = reply[full ? "servers" : "server"];
    const char* nameKey = full ? "country" : "name";
    if (servers.empty()) {
        return std::nullopt;
    }
    if (name == "deep-nesting") {
        // The first country is replaced as text: the nesting must never be
        // built as a value here.
        std::string body = normal.body;
        const std::string key = "\"country\":\"";
        // The last character of `key` is the value's opening quote, so `start` lies on that quote
        // and `end` on the closing one; both are replaced along with the text. If the key is found
        // at 20, its 11 characters put `start` at 30, and a one-letter country puts `end` at 32:
        // three characters go.
        const std::size_t start = body.find(key) + key.size() - 1;
        const std::size_t end = body.find('"', start + 1);
        body.replace(start, end + 1 - start, deeplyNested());
        return Reply{200, kJson, body};
    }
    if (name == "huge-name") {
        servers[0][nameKey] = std::string(kHugeNameBytes, 'W');
    } else if (name == "html-names") {
        for (json& server : servers) {
            server[nameKey] = kMarkup;
        }
    } else if ((name == "many-servers" || name == "servers-10000") && full) {
        const int count = name == "many-servers" ? kManyServers : kTenThousandServers;
        // This must be a copy: `servers` refers into `reply`, and the next line empties it.
        const json model = servers[0];
        servers = json::array();
        for (int sid = 1; sid <= count; ++sid) {
            json server = model;
            server["sid"] = std::to_string(sid);
            server["country"] = "Server " + std::to_string(sid);
            servers.push_back(std::move(server));
        }
    } else if (name == "wrong-shape-array") {
        return Reply{200, kJson, "[]"};
    } else if (name == "wrong-shape-object") {
        return Reply{200, kJson, "{}"};
    } else if (name == "wrong-types") {
        // Assigning through the reference changes `reply` itself, which is written out below.
        servers = "none";
    } else {
        // Flag scenarios end here, and so do the two long-list scenarios when the reply is a
        // per-protocol list.
        return std::nullopt;
    }
    return Reply{200, kJson, reply.dump()};
}

} // namespace

namespace HostileReplies {

bool isScenario(const std::string& name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::optional<Reply> apply(const std::string& name, RouteKind kind, const Reply& normal) {
    if (!isScenario(name)) {
        return std::nullopt;
    }
    if (kind == RouteKind::Flag) {
        if (name == "huge-flag") {
            return Reply{200, "image/png", hugeFlag()};
        }
        if (name == "non-image-flag") {
            return Reply{200, "image/png", "this is not a picture"};
        }
        return std::nullopt;
    }
    // A form's reply can carry the full list too, so changedList decides by the keys it finds.
    if (kind == RouteKind::List || kind == RouteKind::Form) {
        return changedList(name, normal);
    }
    return std::nullopt;
}

} // namespace HostileReplies
