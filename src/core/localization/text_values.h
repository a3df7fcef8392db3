#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <utility>

namespace zarvo {

// An argument of a text with parameters: any value, inserted by its text form. Integers are
// written in Western digits.
class TextArg {
public:
    TextArg() = default;
    TextArg(const QString& text) : _text(text) {}
    TextArg(QStringView text) : _text(text.toString()) {}
    TextArg(const char* utf8) : _text(QString::fromUtf8(utf8)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
                 !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
    TextArg(T value) : _text(QString::number(value)) {}

    const QString& text() const { return _text; }

private:
    QString _text;
};

// A map member of the text tree: entry key to text, in a fixed order. Built anew at each read.
class TextMap {
public:
    using Entry = std::pair<QString, QString>;

    TextMap() = default;
    explicit TextMap(QList<Entry> entries) : _entries(std::move(entries)) {}

    const QList<Entry>& entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }

    QStringList keys() const {
        QStringList out;
        for (const auto& [key, text] : _entries) out.append(key);
        return out;
    }
    std::optional<QString> value(QStringView key) const {
        for (const auto& [k, text] : _entries)
            if (k == key) return text;
        return std::nullopt;
    }
    bool contains(QStringView key) const { return value(key).has_value(); }

    bool operator==(const TextMap&) const = default;

private:
    QList<Entry> _entries;
};

}  // namespace zarvo
