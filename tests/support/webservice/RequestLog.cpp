/*
 * Turns each request into JSON text as it arrives and keeps that text with a growing list of
 * paths. The mutex lets server threads record while a test reads or clears.
 */
#include "tests/support/webservice/RequestLog.h"

#include <nlohmann/json.hpp>

void RequestLog::record(const httplib::Request& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) {
        // Header names are case-insensitive: keep them as one spelling for lookups.
        std::string lower = name;
        // std::tolower is undefined for negative values, hence the unsigned char parameter.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // When a header is repeated, the last value read replaces the earlier ones.
        headers[lower] = value;
    }
    const nlohmann::json entry = {{"method", request.method},
                                  {"path", request.path},
                                  {"body", request.body},
                                  {"headers", headers}};
    std::lock_guard lock(mutex_);
    // Bytes that are not UTF-8 become U+FFFD; by default dump() would throw on them.
    last_ = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    paths_.push_back(request.path);
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    last_ = "{}";
    paths_.clear();
}

std::string RequestLog::lastAsJson() const {
    std::lock_guard lock(mutex_);
    return last_;
}

std::string RequestLog::pathsAsJson() const {
    std::lock_guard lock(mutex_);
    return nlohmann::json(paths_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
