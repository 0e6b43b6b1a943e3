#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include "App/Data/JSONError.h"

enum class TextEncoding { UTF8, Latin1 };

// Reading and writing of the top-level reply models; the models' FromData,
// FromJSON, ToData and ToJSON functions are these templates.
namespace ModelCoding {

// Reads any JSON value and hands it to `build`; false with `error` set when
// the bytes are absent or not JSON, or when `build` throws.
bool read(const std::optional<QByteArray>& data, JSONError* error,
          const std::function<void(const nlohmann::json&)>& build);
// Writes the object `collect` gives; nothing with `error` set when it throws.
std::optional<QByteArray> write(const std::function<nlohmann::json()>& collect, JSONError* error);

// No bytes when the text is absent (null) or has a character the encoding lacks.
std::optional<QByteArray> encode(const QString& text, TextEncoding encoding);
std::optional<QString> decode(const std::optional<QByteArray>& data, TextEncoding encoding);

template <typename Model>
std::optional<Model> fromData(const std::optional<QByteArray>& data, JSONError* error) {
    std::optional<Model> model;
    read(data, error,
         [&](const nlohmann::json& value) { model = Model::fromJSONDictionary(value); });
    return model;
}

template <typename Model>
std::optional<Model> fromJSON(const QString& text, TextEncoding encoding, JSONError* error) {
    return fromData<Model>(encode(text, encoding), error);
}

template <typename Model> std::optional<QByteArray> toData(const Model& model, JSONError* error) {
    return write([&] { return model.JSONDictionary(); }, error);
}

template <typename Model>
std::optional<QString> toJSON(const Model& model, TextEncoding encoding, JSONError* error) {
    return decode(toData(model, error), encoding);
}

} // namespace ModelCoding
