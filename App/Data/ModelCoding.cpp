/*
 * Wraps the reading and writing of models so that standard exceptions become a false or empty
 * result and a JSONError. read() checks the nesting, parses and hands the value to the model's
 * builder, while write() collects the object and then dumps it. encode() and decode() convert
 * between text and bytes.
 */
#include "App/Data/ModelCoding.h"

#include "App/Data/JSONNesting.h"

#include <stdexcept>

namespace ModelCoding {
namespace {

// Callers that do not want the details may pass null.
void report(JSONError* error, JSONError value) {
    if (error) {
        *error = std::move(value);
    }
}

} // namespace

bool read(const std::optional<QByteArray>& data, JSONError* error,
          const std::function<void(const nlohmann::json&)>& build) {
    try {
        if (!data) {
            throw std::invalid_argument("no data to read");
        }
        // Must come before the parse, as the depth limit protects the code that handles the parsed
        // value.
        if (JSONNesting::tooDeep(*data)) {
            report(error, JSONError::reader(0, JSONNesting::message()));
            return false;
        }
        nlohmann::json value;
        // The inner catch keeps the parser's own code for malformed text; what `build` throws
        // reaches the outer one and gets code -1.
        try {
            value = nlohmann::json::parse(data->begin(), data->end());
        } catch (const nlohmann::json::parse_error& failure) {
            report(error, JSONError::reader(failure.id, failure.what()));
            return false;
        }
        build(value);
        return true;
    } catch (const std::exception& failure) {
        report(error, JSONError::serialization(failure.what()));
        return false;
    }
}

std::optional<QByteArray> write(const std::function<nlohmann::json()>& collect, JSONError* error) {
    try {
        const nlohmann::json object = collect();
        // Separates text that cannot be dumped from a failure while collecting the object.
        try {
            return QByteArray::fromStdString(object.dump());
        } catch (const nlohmann::json::type_error& failure) {
            report(error, JSONError::writer(failure.id, failure.what()));
            return std::nullopt;
        }
    } catch (const std::exception& failure) {
        report(error, JSONError::serialization(failure.what()));
        return std::nullopt;
    }
}

std::optional<QByteArray> encode(const QString& text, TextEncoding encoding) {
    // A null string gives nothing, an empty one gives empty bytes.
    if (text.isNull()) {
        return std::nullopt;
    }
    if (encoding == TextEncoding::UTF8) {
        return text.toUtf8();
    }
    // toLatin1() would replace such characters without notice. "é" (0xE9) passes, "€" (0x20AC)
    // gives nothing.
    for (const QChar character : text) {
        if (character.unicode() > 0xFF) {
            return std::nullopt;
        }
    }
    return text.toLatin1();
}

std::optional<QString> decode(const std::optional<QByteArray>& data, TextEncoding encoding) {
    if (!data) {
        return std::nullopt;
    }
    // Malformed UTF-8 does not fail here; Qt puts replacement characters in its place.
    return encoding == TextEncoding::UTF8 ? QString::fromUtf8(*data) : QString::fromLatin1(*data);
}

} // namespace ModelCoding
