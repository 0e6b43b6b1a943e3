#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

// The requests that reached the service's API, for tests to inspect: the last
// one in full, and the paths of all since the log was last cleared.
class RequestLog {
public:
    void record(const httplib::Request& request);
    void clear();
    // {"method", "path", "body", "headers": {name: value}}; {} before any request.
    std::string lastAsJson() const;
    // ["path", ...] in the order the requests were read.
    std::string pathsAsJson() const;

private:
    mutable std::mutex mutex_;
    std::string last_ = "{}";
    std::vector<std::string> paths_;
};
