#include "utils/base64.h"

#include <QStringDecoder>

namespace zarvo {

std::optional<QByteArray> decodeBase64Strict(QStringView text) {
    if (text.size() % 4 != 0) return std::nullopt;
    bool standard = false;
    bool urlSafe = false;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'=') {
            ++padding;
            continue;
        }
        if (padding > 0) return std::nullopt;  // padding only at the end
        const bool alphanumeric = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (alphanumeric) continue;
        if (c == u'+' || c == u'/') standard = true;
        else if (c == u'-' || c == u'_') urlSafe = true;
        else return std::nullopt;
    }
    if (padding > 2 || (standard && urlSafe)) return std::nullopt;
    const auto options =
        (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) | QByteArray::AbortOnBase64DecodingErrors;
    // Decoded a piece at a time (whole groups of four symbols, so padding stays in the last piece):
    // a subscription of tens of megabytes is never copied whole as Latin-1 first.
    constexpr qsizetype piece = 1 << 20;
    QByteArray decoded;
    decoded.reserve(text.size() / 4 * 3);
    for (qsizetype start = 0; start < text.size(); start += piece) {
        auto result = QByteArray::fromBase64Encoding(text.mid(start, piece).toLatin1(), options);
        if (!result) return std::nullopt;
        decoded += result.decoded;
    }
    return decoded;
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString safeDecodeBase64(const QString& text) {
    const auto bytes = decodeBase64Strict(text);
    if (!bytes) return text;
    auto decoded = decodeUtf8Strict(*bytes);
    return decoded ? *decoded : text;
}

}  // namespace zarvo
