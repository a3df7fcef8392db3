#pragma once

#include "core/model/text_lookup.h"

#include <QString>
#include <QtGlobal>

#include <expected>
#include <functional>
#include <optional>

namespace zarvo {

// An integer range whose bounds may each be absent. Its text form is the present bounds joined by
// "-" (10-30, 10, the empty text); nothing requires `min` to be at most `max`.
struct OptionalRange {
    std::optional<qint64> min;
    std::optional<qint64> max;

    bool operator==(const OptionalRange&) const = default;

    // The text form: 10-30, 10 (only one bound), or the empty text.
    QString format() const;
    // `format()`, or the text "common.notSet" when the range is empty.
    QString present(const TextLookup& texts) const;

    // Reads the text form. The text is split at every "-": one empty piece is the empty range when
    // `allowEmpty`; one piece is a lower bound; two are the lower and the upper bound; more fail with
    // "Invalid range: " and the input. A piece is an integer (optional sign, decimal digits or 0x and
    // hexadecimal digits, blanks around it ignored) in the signed 64-bit range, else the read fails.
    static std::expected<OptionalRange, QString> parse(const QString& input, bool allowEmpty = false);
    static std::optional<OptionalRange> tryParse(const QString& input, bool allowEmpty = false);

    // The record's JSON: {"min":10,"max":30}, null for an absent bound.
    QString toJson() const;
    // OptionalRange(min: 10, max: 30), null for an absent bound.
    QString toString() const;
};

// How the core option document and the preferences write a range: its text form, read back with
// the empty text allowed.
struct OptionalRangeJsonConverter {
    static QString toJson(const OptionalRange& range) { return range.format(); }
    static std::expected<OptionalRange, QString> fromJson(const QString& text) {
        return OptionalRange::parse(text, /*allowEmpty=*/true);
    }
};

// Reads an integer as the range's pieces are read; the error names the piece.
std::expected<qint64, QString> parseRangeInteger(const QString& piece);

}  // namespace zarvo

template <>
struct std::hash<zarvo::OptionalRange> {
    std::size_t operator()(const zarvo::OptionalRange& r) const noexcept {
        const std::size_t a = r.min ? std::hash<qint64>{}(*r.min) : 0x9e3779b9u;
        const std::size_t b = r.max ? std::hash<qint64>{}(*r.max) : 0x7f4a7c15u;
        return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};
