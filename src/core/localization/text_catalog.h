#pragma once

#include "core/localization/text_kind.h"
#include "core/localization/text_schema.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

struct TextPiece {
    enum class Kind : quint8 {
        Literal,    // `text`
        Argument,   // the argument in `slot`
        Reference,  // the text of key `ref`
        Link,       // the span built by the builder in `slot` from `text`, or from the text of `ref`
    };
    Kind kind = Kind::Literal;
    QString text;
    int slot = -1;
    int ref = -1;
};
using TextPieces = QList<TextPiece>;

struct TextEntry {
    TextKind kind = TextKind::Plain;
    TextPieces pieces;                                              // all kinds but Plural
    std::array<std::optional<TextPieces>, kPluralFormCount> forms;  // Plural
};

// The texts one data file gives, indexed by key id. Entries that do not fit the schema (unknown
// key, another kind, unknown parameter or reference) are left out, so the reader falls back to
// English for them.
class TextCatalog {
public:
    struct Read {
        std::shared_ptr<TextCatalog> catalog;
        QStringList problems;
    };

    // Fails only when the bytes are not a JSON object.
    static std::expected<Read, QString> read(QByteArrayView bytes, const QString& pluralCode,
                                             const TextSchema& schema);

    // The language code whose plural rule the plural texts of this data follow.
    const QString& pluralCode() const { return _pluralCode; }
    const TextEntry* entry(int id) const {
        return id >= 0 && id < int(_entries.size()) && _entries[id] ? &*_entries[id] : nullptr;
    }
    int size() const { return int(_entries.size()); }
    int givenCount() const;
    void drop(int id) { _entries[id].reset(); }

private:
    QString _pluralCode;
    std::vector<std::optional<TextEntry>> _entries;
};

}  // namespace zarvo
