#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <ratio>

namespace zarvo {

// Keeps an interval as whole seconds in JSON documents and in the preferences.
struct IntervalInSecondsConverter {
    static std::chrono::seconds fromJson(qint64 seconds) { return std::chrono::seconds(seconds); }

    // `seconds` whole seconds as a finer Duration (microseconds reach about 292,000 years); a count
    // that does not fit is refused, never wrapped.
    template <class Duration>
    static std::expected<Duration, QString> fromSeconds(qint64 seconds) {
        using PerSecond = std::ratio_divide<std::ratio<1>, typename Duration::period>;
        static_assert(PerSecond::den == 1, "only durations at least as fine as a second");
        typename Duration::rep count{};
        if (__builtin_mul_overflow(seconds, PerSecond::num, &count))
            return std::unexpected(QStringLiteral("the interval of %1 seconds is out of range").arg(seconds));
        return Duration(count);
    }

    // A JSON value that is not an integer is a type error.
    template <class Json>
    static std::expected<std::chrono::seconds, QString> fromJsonValue(const Json& value) {
        if (!value.is_number_integer())
            return std::unexpected(QStringLiteral("type error: an interval in seconds must be an integer"));
        if (value.is_number_unsigned() && value.template get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::unexpected(QStringLiteral("type error: the interval is out of range"));
        return std::chrono::seconds(value.template get<std::int64_t>());
    }

    // Whole seconds, truncated toward zero.
    template <class Rep, class Period>
    static qint64 toJson(std::chrono::duration<Rep, Period> interval) {
        return static_cast<qint64>(std::chrono::duration_cast<std::chrono::seconds>(interval).count());
    }
};

}  // namespace zarvo
