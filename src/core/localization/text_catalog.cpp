/*
 * Turns the bytes of a text data file into a catalog of entries indexed by the schema's key ids.
 * read has textdata parse and flatten the document, looks up each dotted key, and lets
 * convertEntry check the kind and convert the pieces, where parameter names become slots and
 * referenced keys become ids. An entry that does not fit adds a line to the problems and leaves
 * its place empty, while the rest are still read.
 */
#include "core/localization/text_catalog.h"

#include "core/localization/text_data_format.h"

#include <algorithm>

namespace zarvo {

namespace {

namespace td = textdata;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The kinds whose text needs no arguments, and so the only ones a reference may point to.
bool textLike(TextKind kind) {
    return kind == TextKind::Plain || kind == TextKind::Linked || kind == TextKind::MapEntry;
}

// Plain and Linked are interchangeable, so a file may use a reference where the schema has a fixed
// text, or the reverse; every other kind must match exactly.
bool kindFits(TextKind expected, TextKind given) {
    if (expected == TextKind::Plain || expected == TextKind::Linked)
        return given == TextKind::Plain || given == TextKind::Linked;
    return expected == given;
}

// Converts the pieces of one entry, resolving names to slots and keys to ids.
std::optional<TextPieces> convert(const td::Pieces& pieces, const QStringList& params,
                                  const TextSchema& schema, QString& why) {
    TextPieces out;
    for (const td::Piece& p : pieces) {
        TextPiece piece;
        switch (p.kind) {
        case td::Piece::Kind::Literal:
            piece.text = qs(p.text);
            break;
        case td::Piece::Kind::Argument:
        case td::Piece::Kind::LinkText:
        case td::Piece::Kind::LinkReference:
            piece.kind = p.kind == td::Piece::Kind::Argument ? TextPiece::Kind::Argument
                                                              : TextPiece::Kind::Link;
            // The position of the name in the schema's list, not its place in this text, so a
            // translation may move its arguments about.
            piece.slot = int(params.indexOf(qs(p.name)));
            if (piece.slot < 0) {
                why = QStringLiteral("unknown parameter ") + qs(p.name);
                return std::nullopt;
            }
            piece.text = qs(p.text);
            break;
        case td::Piece::Kind::Reference:
            piece.kind = TextPiece::Kind::Reference;
            break;
        }
        if (p.kind == td::Piece::Kind::Reference || p.kind == td::Piece::Kind::LinkReference) {
            // Looked up in the schema, not in the catalog, so a text may refer to one that comes
            // later or that this file does not give.
            const auto ref = schema.find(qs(p.ref));
            if (!ref || !textLike(schema.kind(*ref))) {
                why = QStringLiteral("refers to ") + qs(p.ref) + QStringLiteral(", which is not a text");
                return std::nullopt;
            }
            piece.ref = *ref;
        }
        out.append(std::move(piece));
    }
    return out;
}

std::optional<TextEntry> convertEntry(const td::Entry& given, int id, const TextSchema& schema,
                                      QString& why) {
    const TextKind expected = schema.kind(id);
    if (!kindFits(expected, given.kind)) {
        why = QStringLiteral("has another kind than the English text");
        return std::nullopt;
    }
    const QStringList& params = schema.parameterNames(id);
    TextEntry entry;
    entry.kind = given.kind;
    if (given.kind == TextKind::Plural) {
        for (int i = 0; i < kPluralFormCount; ++i) {
            // A form the file does not give stays empty; one that fails to convert drops the whole
            // entry.
            if (!given.forms[i]) continue;
            auto form = convert(*given.forms[i], params, schema, why);
            if (!form) return std::nullopt;
            entry.forms[i] = std::move(*form);
        }
        return entry;
    }
    auto pieces = convert(given.pieces, params, schema, why);
    if (!pieces) return std::nullopt;
    if (given.kind == TextKind::Rich) {
        // Each link name of the schema has to appear exactly once: a text that leaves a link out
        // or uses it twice is refused.
        for (int slot = 0; slot < params.size(); ++slot) {
            const auto uses = std::count_if(pieces->begin(), pieces->end(), [&](const TextPiece& p) {
                return p.kind == TextPiece::Kind::Link && p.slot == slot;
            });
            if (uses != 1) {
                why = QStringLiteral("must use the link ") + params[slot] + QStringLiteral(" once");
                return std::nullopt;
            }
        }
    }
    entry.pieces = std::move(*pieces);
    return entry;
}

}  // namespace

std::expected<TextCatalog::Read, QString> TextCatalog::read(QByteArrayView bytes,
                                                            const QString& pluralCode,
                                                            const TextSchema& schema) {
    const auto doc = td::readDocument(std::string_view(bytes.data(), std::size_t(bytes.size())));
    if (!doc) return std::unexpected(qs(doc.error()));

    Read result;
    result.catalog = std::make_shared<TextCatalog>();
    result.catalog->_pluralCode = pluralCode;
    // One empty place for each schema key up front, so an id serves directly as the index and a
    // gap means "not given".
    result.catalog->_entries.resize(std::size_t(schema.size()));
    for (const auto& problem : doc->problems) result.problems.append(qs(problem));

    for (const td::FlatEntry& flat : td::flatten(*doc)) {
        const QString key = qs(flat.key);
        const auto id = schema.find(key);
        if (!id) {
            result.problems.append(key + QStringLiteral(": unknown key"));
            continue;
        }
        // Only an entry that converted fills its place, and the first to do so stays.
        if (result.catalog->_entries[*id]) {
            result.problems.append(key + QStringLiteral(": given twice"));
            continue;
        }
        QString why;
        auto entry = convertEntry(flat.entry, *id, schema, why);
        if (!entry) {
            result.problems.append(key + QStringLiteral(": ") + why);
            continue;
        }
        result.catalog->_entries[*id] = std::move(*entry);
    }
    return result;
}

int TextCatalog::givenCount() const {
    return int(std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return e.has_value(); }));
}

}  // namespace zarvo
