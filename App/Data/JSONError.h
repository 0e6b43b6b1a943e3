#pragma once

#include <map>
#include <string>

// The error a reply model gives when its JSON cannot be read or written.
struct JSONError {
    static constexpr const char* kSerializationDomain = "JSONSerialization";
    static constexpr const char* kReaderDomain = "JSONReader";
    static constexpr const char* kWriterDomain = "JSONWriter";

    std::string domain;
    int code = 0;
    std::string description;
    std::map<std::string, std::string> userInfo;

    // Valid JSON of the wrong shape, or anything else raised while building a
    // record: code -1, the exception's text under "exception".
    static JSONError serialization(const std::string& exceptionText);
    // Text that is not JSON, with the reader's own code and message.
    static JSONError reader(int code, const std::string& message);
    // A value the writer cannot write (text that is not UTF-8).
    static JSONError writer(int code, const std::string& message);
};
