#pragma once

#include "utils/json_depth.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <expected>

namespace zarvo {

// How a response body becomes a T: raw bytes, UTF-8 text, or a JSON document. A body that does
// not decode gives the reason.
template <class T>
struct HttpBodyDecoder;

template <>
struct HttpBodyDecoder<QByteArray> {
    static std::expected<QByteArray, QString> decode(const QByteArray& body) { return body; }
};

template <>
struct HttpBodyDecoder<QString> {
    static std::expected<QString, QString> decode(const QByteArray& body) { return QString::fromUtf8(body); }
};

template <class Json>
    requires std::is_same_v<Json, nlohmann::json> || std::is_same_v<Json, nlohmann::ordered_json>
struct HttpBodyDecoder<Json> {
    static std::expected<Json, QString> decode(const QByteArray& body) {
        if (jsonNestsDeeperThan(std::string_view(body.constData(), std::size_t(body.size()))))
            return std::unexpected(QStringLiteral("the response ") + QString::fromStdString(jsonTooDeepText()));
        auto document = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
        if (document.is_discarded()) return std::unexpected(QStringLiteral("the response is not valid JSON"));
        return document;
    }
};

}  // namespace zarvo
