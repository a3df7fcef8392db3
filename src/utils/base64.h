#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zarvo {

// Strict Base64: the standard alphabet ("+/") or the URL-safe one ("-_"), not mixed, padded to a
// multiple of four, no white space. None for anything else.
std::optional<QByteArray> decodeBase64Strict(QStringView text);
// The same over bytes (each byte one symbol; a byte outside ASCII is none).
std::optional<QByteArray> decodeBase64Strict(QByteArrayView text);

// Strict UTF-8: none for malformed sequences, overlong forms and encoded surrogates.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

// The text that `text` encodes when it is strict Base64 of strict UTF-8; otherwise `text` itself.
QString safeDecodeBase64(const QString& text);

}  // namespace zarvo
