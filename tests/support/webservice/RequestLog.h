#pragma once

#include <httplib.h>

#include <mutex>
#include <string>

// The last request that reached the service's API, for tests to inspect.
class RequestLog {
public:
    void record(const httplib::Request& request);
    void clear();
    // {"method", "path", "body", "headers": {name: value}}; {} before any request.
    std::string lastAsJson() const;

private:
    mutable std::mutex mutex_;
    std::string last_ = "{}";
};
