/*
 * Fills in the domain for each kind of failure; the serialization error alone repeats its text in
 * userInfo.
 */
#include "App/Data/JSONError.h"

JSONError JSONError::serialization(const std::string& exceptionText) {
    return {kSerializationDomain, -1, exceptionText, {{"exception", exceptionText}}};
}

JSONError JSONError::reader(int code, const std::string& message) {
    return {kReaderDomain, code, message, {}};
}

JSONError JSONError::writer(int code, const std::string& message) {
    return {kWriterDomain, code, message, {}};
}
