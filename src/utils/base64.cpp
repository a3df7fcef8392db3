#include "utils/base64.h"

#include <QStringDecoder>

#include <algorithm>

namespace zarvo {

namespace {

// The symbol at `i` (a code unit), and a piece of symbols as Latin-1 bytes.
char32_t symbolAt(QStringView text, qsizetype i) { return text[i].unicode(); }
char32_t symbolAt(QByteArrayView text, qsizetype i) { return static_cast<unsigned char>(text[i]); }
QByteArray latin1Piece(QStringView text, qsizetype start, qsizetype size) { return text.mid(start, size).toLatin1(); }
QByteArray latin1Piece(QByteArrayView text, qsizetype start, qsizetype size) {
    return text.sliced(start, std::min(size, text.size() - start)).toByteArray();
}

template <class View>
std::optional<QByteArray> decodeStrict(View text) {
    if (text.size() % 4 != 0) return std::nullopt;
    bool standard = false;
    bool urlSafe = false;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = symbolAt(text, i);
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) return std::nullopt;  // padding only at the end
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alphanumeric) continue;
        if (c == '+' || c == '/') standard = true;
        else if (c == '-' || c == '_') urlSafe = true;
        else return std::nullopt;
    }
    if (padding > 2 || (standard && urlSafe)) return std::nullopt;
    const auto options =
        (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) | QByteArray::AbortOnBase64DecodingErrors;
    // Decoded a piece at a time (whole groups of four symbols, so padding stays in the last piece):
    // a subscription of tens of megabytes is never copied whole first.
    constexpr qsizetype piece = 1 << 20;
    QByteArray decoded;
    decoded.reserve(text.size() / 4 * 3);
    for (qsizetype start = 0; start < text.size(); start += piece) {
        auto result = QByteArray::fromBase64Encoding(latin1Piece(text, start, piece), options);
        if (!result) return std::nullopt;
        decoded += result.decoded;
    }
    return decoded;
}

}  // namespace

std::optional<QByteArray> decodeBase64Strict(QStringView text) { return decodeStrict(text); }

std::optional<QByteArray> decodeBase64Strict(QByteArrayView text) { return decodeStrict(text); }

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
