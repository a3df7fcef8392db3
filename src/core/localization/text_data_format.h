/*
 * Parses a text data file into a tree of sections and flattens that tree into dotted keys with
 * their entries. readDocument refuses input that nests too deep, parses the JSON while noting
 * repeated names, and hands the root to readSection, which sorts each member into a section, a map
 * or a text and calls readKinded for texts marked with an @ key. The lower readers return nothing
 * on failure and put the reason in `why`; readSection adds the key and stores both as a problem.
 * flatten then walks the sections by index.
 */
#pragma once

// Reader of the text data files (resources/i18n/*.json, format in docs/texts.md). Plain C++ and
// nlohmann::json only, so that the build-time generator and the application share one reader.

#include "core/localization/text_kind.h"
#include "utils/json_depth.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvo::textdata {

using Json = nlohmann::ordered_json;

// Which strings are filled depends on `kind`; the others stay empty.
struct Piece {
    enum class Kind : std::uint8_t {
        Literal,        // `text`
        Argument,       // the parameter `name`
        Reference,      // the text of the dotted key `ref`
        LinkText,       // the span built by builder `name` from the constant `text`
        LinkReference,  // the span built by builder `name` from the text of `ref`
    };
    Kind kind = Kind::Literal;
    std::string text;
    std::string name;
    std::string ref;
};
using Pieces = std::vector<Piece>;

struct Entry {
    TextKind kind = TextKind::Plain;
    Pieces pieces;                                          // every kind but Plural
    std::array<std::optional<Pieces>, kPluralFormCount> forms;  // Plural only
};

// `type` decides which of the last three fields holds the content. `section` is an index and not a
// pointer, so it stays valid while the vector of sections grows.
struct Member {
    enum class Type : std::uint8_t { Section, Map, Text };
    std::string name;
    Type type = Type::Text;
    std::size_t section = 0;                                  // Section: index in Document::sections
    std::vector<std::pair<std::string, std::string>> entries;  // Map: entry key and text, in order
    Entry entry;                                              // Text
};

struct Section {
    std::string path;  // empty for the root
    std::vector<Member> members;
};

// A data file as read: sections[0] is the root; sections appear in declaration order (depth
// first). Members that could not be read are left out and described in `problems`.
struct Document {
    std::vector<Section> sections;
    std::vector<std::string> problems;
};

// The root has an empty path, so its members get no leading dot: "menu" in the root, then
// "menu.title" for title inside it.
inline std::string joinKey(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "." + name;
}

// A letter first, then letters, digits or underscores, in ASCII only. Dots are refused, which
// keeps them free as the separator between member names, and so is @, which marks kinds.
inline bool isMemberName(std::string_view name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name.front())) return false;
    for (char c : name)
        if (!letter(c) && !digit(c) && c != '_') return false;
    return true;
}

namespace detail {

// Bit flags, so a caller can pass a set of them as one number; literals need no flag.
enum class Allow : unsigned { Arguments = 1, References = 2, Links = 4 };
inline constexpr unsigned allows(Allow a) { return static_cast<unsigned>(a); }

// Reads one element of a list. An object must hold exactly the fields of its form, and a form
// outside `allowed` falls through to the "unexpected piece" message, so an @arg inside @linked is
// refused even when well formed.
inline std::optional<Piece> readPiece(const Json& value, unsigned allowed, std::string& why) {
    if (value.is_string()) return Piece{Piece::Kind::Literal, value.get<std::string>(), {}, {}};
    if (!value.is_object()) {
        why = "a piece must be a text or an object";
        return std::nullopt;
    }
    // Gives null both for a missing field and for one that is not a string, so a single test
    // covers both.
    const auto stringField = [&](const char* field) -> const Json* {
        const auto it = value.find(field);
        return it != value.end() && it->is_string() ? &*it : nullptr;
    };
    if (value.size() == 1 && stringField("@arg") && (allowed & allows(Allow::Arguments))) {
        const auto name = value["@arg"].get<std::string>();
        if (!isMemberName(name)) {
            why = "invalid parameter name \"" + name + "\"";
            return std::nullopt;
        }
        return Piece{Piece::Kind::Argument, {}, name, {}};
    }
    if (value.size() == 1 && stringField("@ref") && (allowed & allows(Allow::References))) {
        const auto ref = value["@ref"].get<std::string>();
        if (ref.empty()) {
            why = "empty reference";
            return std::nullopt;
        }
        return Piece{Piece::Kind::Reference, {}, {}, ref};
    }
    // Two fields: @link and one of text or ref. The text may be empty, the ref may not.
    if (value.size() == 2 && stringField("@link") && (allowed & allows(Allow::Links))) {
        const auto name = value["@link"].get<std::string>();
        if (!isMemberName(name)) {
            why = "invalid link name \"" + name + "\"";
            return std::nullopt;
        }
        if (const Json* text = stringField("text"))
            return Piece{Piece::Kind::LinkText, text->get<std::string>(), name, {}};
        if (const Json* ref = stringField("ref"); ref && !ref->get<std::string>().empty())
            return Piece{Piece::Kind::LinkReference, {}, name, ref->get<std::string>()};
    }
    why = "unexpected piece " + value.dump();
    return std::nullopt;
}

// A bare string is short for a list with one literal. One bad piece refuses the whole list; an
// empty list is accepted and gives no pieces.
inline std::optional<Pieces> readPieces(const Json& value, unsigned allowed, std::string& why) {
    if (value.is_string()) return Pieces{Piece{Piece::Kind::Literal, value.get<std::string>(), {}, {}}};
    if (!value.is_array()) {
        why = "expected a text or a list of pieces";
        return std::nullopt;
    }
    Pieces pieces;
    for (const Json& item : value) {
        auto piece = readPiece(item, allowed, why);
        if (!piece) return std::nullopt;
        pieces.push_back(std::move(*piece));
    }
    return pieces;
}

inline std::optional<Entry> readPlural(const Json& value, std::string& why) {
    if (!value.is_object()) {
        why = "@plural expects an object of forms";
        return std::nullopt;
    }
    Entry entry{TextKind::Plural, {}, {}};
    for (const auto& [form, text] : value.items()) {
        int index = -1;
        // The position in kPluralFormNames is also the index into `forms`.
        for (int i = 0; i < kPluralFormCount; ++i)
            if (kPluralFormNames[i] == form) index = i;
        if (index < 0) {
            why = "unknown plural form \"" + form + "\"";
            return std::nullopt;
        }
        auto pieces = readPieces(text, allows(Allow::Arguments), why);
        if (!pieces) return std::nullopt;
        // parameterNames reports n as the sole parameter of a plural text, so another name would
        // have no place in that list.
        for (const Piece& p : *pieces)
            if (p.kind == Piece::Kind::Argument && p.name != "n") {
                why = "a plural form may only insert n";
                return std::nullopt;
            }
        entry.forms[index] = std::move(*pieces);
    }
    // The plural rules fall back to this form, so a text that has it can answer for every count.
    if (!entry.forms[static_cast<int>(PluralForm::Other)]) {
        why = "a plural text needs an \"other\" form";
        return std::nullopt;
    }
    return entry;
}

inline std::optional<Entry> readKinded(const std::string& tag, const Json& value, std::string& why) {
    const auto withPieces = [&](TextKind kind, unsigned allowed) -> std::optional<Entry> {
        // readPieces would take a bare string as well, but a tagged kind must give a list; a plain
        // text is written without a tag.
        if (!value.is_array()) {
            why = tag + " expects a list of pieces";
            return std::nullopt;
        }
        auto pieces = readPieces(value, allowed, why);
        if (!pieces) return std::nullopt;
        return Entry{kind, std::move(*pieces), {}};
    };
    if (tag == "@linked") return withPieces(TextKind::Linked, allows(Allow::References));
    if (tag == "@params") return withPieces(TextKind::Parameterised, allows(Allow::Arguments));
    if (tag == "@rich") return withPieces(TextKind::Rich, allows(Allow::Links));
    if (tag == "@plural") return readPlural(value, why);
    why = "unknown kind " + tag;
    return std::nullopt;
}

// Adds the members of one JSON object to the section at `index`, which must exist already. A bad
// member is reported and passed over, so its siblings are still read.
inline void readSection(const Json& object, std::size_t index, Document& doc) {
    // A copy, and the section is looked up by index each time below: the recursion adds to
    // doc.sections, which may move its elements and leave a reference dangling.
    const std::string path = doc.sections[index].path;
    for (const auto& [name, value] : object.items()) {
        const std::string key = joinKey(path, name);
        if (!isMemberName(name)) {
            doc.problems.push_back(key + ": not a valid member name");
            continue;
        }
        Member member;
        member.name = name;
        if (value.is_string()) {
            member.entry = Entry{TextKind::Plain,
                                 {Piece{Piece::Kind::Literal, value.get<std::string>(), {}, {}}},
                                 {}};
            doc.sections[index].members.push_back(std::move(member));
            continue;
        }
        if (!value.is_object()) {
            doc.problems.push_back(key + ": expected a text or an object");
            continue;
        }
        // One key starting with @ is enough to make the object a kinded text instead of a section;
        // mixing it with other keys is then refused by the size test.
        bool tagged = false;
        for (const auto& [k, v] : value.items())
            if (!k.empty() && k.front() == '@') tagged = true;
        if (!tagged) {
            member.type = Member::Type::Section;
            // The size before the push is the index the new section gets. It is pushed before its
            // own children are read, which gives the depth-first order: with the root at 0, its
            // first section gets 1 and a section inside that one gets 2.
            member.section = doc.sections.size();
            doc.sections[index].members.push_back(std::move(member));
            doc.sections.push_back(Section{key, {}});
            readSection(value, doc.sections.size() - 1, doc);
            continue;
        }
        if (value.size() != 1) {
            doc.problems.push_back(key + ": a kinded text holds exactly one @ key");
            continue;
        }
        // The only entry, read through the object's own iterator: the items() proxy would die at
        // the end of this statement and leave the key dangling.
        const auto only = value.begin();
        const std::string tag = only.key();
        const auto& content = only.value();
        if (tag == "@map") {
            if (!content.is_object()) {
                doc.problems.push_back(key + ": @map expects an object");
                continue;
            }
            member.type = Member::Type::Map;
            // Entry keys may be any string, unlike member names. A bad entry is dropped alone and
            // the map keeps the others.
            for (const auto& [entryKey, text] : content.items()) {
                if (!text.is_string()) {
                    doc.problems.push_back(key + "." + entryKey + ": a map entry must be a text");
                    continue;
                }
                member.entries.emplace_back(entryKey, text.get<std::string>());
            }
            doc.sections[index].members.push_back(std::move(member));
            continue;
        }
        std::string why;
        auto entry = readKinded(tag, content, why);
        if (!entry) {
            doc.problems.push_back(key + ": " + why);
            continue;
        }
        member.entry = std::move(*entry);
        doc.sections[index].members.push_back(std::move(member));
    }
}

}  // namespace detail

// Reads a data file. Fails only when the bytes are not a JSON object; a member that cannot be
// read is skipped and reported in Document::problems.
inline std::expected<Document, std::string> readDocument(std::string_view bytes) {
    std::vector<std::string> duplicates;
    // One set of names for each object that is open, the innermost last, so a name counts as
    // repeated only within the same object.
    std::vector<std::set<std::string>> seen;
    // Repeats are gathered during the parse because the finished object holds each name only once.
    const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            seen.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            if (!seen.empty()) seen.pop_back();
        } else if (event == Json::parse_event_t::key && !seen.empty()) {
            const auto key = parsed.get<std::string>();
            if (!seen.back().insert(key).second) duplicates.push_back(key);
        }
        // True keeps the value in the result; the callback only watches.
        return true;
    };
    // Sections are read recursively: a file nesting deeper than any real one is refused first.
    if (jsonNestsDeeperThan(bytes)) return std::unexpected("the data " + jsonTooDeepText());
    Json root;
    try {
        root = Json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/true);
    } catch (const Json::exception& e) {
        return std::unexpected(std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) return std::unexpected(std::string("the top level is not an object"));
    Document doc;
    doc.sections.push_back(Section{});
    // Repeats are problems, not failures: the document is still read.
    for (const auto& key : duplicates) doc.problems.push_back("duplicate member name \"" + key + "\"");
    detail::readSection(root, 0, doc);
    return doc;
}

// The names of the parameters (or span builders) of an entry, in order of first appearance.
inline std::vector<std::string> parameterNames(const Entry& entry) {
    std::vector<std::string> names;
    const auto add = [&](const Pieces& pieces) {
        for (const Piece& p : pieces) {
            if (p.kind == Piece::Kind::Literal || p.kind == Piece::Kind::Reference) continue;
            bool known = false;
            for (const auto& n : names) known = known || n == p.name;
            if (!known) names.push_back(p.name);
        }
    };
    if (entry.kind == TextKind::Plural) return {"n"};
    add(entry.pieces);
    return names;
}

// Every dotted key of a document with its entry, in declaration order. Map entries are
// reported as TextKind::MapEntry with a single literal piece.
struct FlatEntry {
    std::string key;
    Entry entry;
};

inline void flattenSection(const Document& doc, std::size_t index, std::vector<FlatEntry>& out) {
    const Section& section = doc.sections[index];
    for (const Member& m : section.members) {
        const std::string key = joinKey(section.path, m.name);
        switch (m.type) {
        case Member::Type::Section:
            // Recursing at the place of the member keeps the declaration order, so the keys of a
            // nested section come between those of its neighbours.
            flattenSection(doc, m.section, out);
            break;
        case Member::Type::Map:
            // Each pair becomes an entry of its own: a root map "colors" with the entry "red"
            // gives the key "colors.red".
            for (const auto& [entryKey, text] : m.entries)
                out.push_back(FlatEntry{key + "." + entryKey,
                                        Entry{TextKind::MapEntry,
                                              {Piece{Piece::Kind::Literal, text, {}, {}}},
                                              {}}});
            break;
        case Member::Type::Text:
            out.push_back(FlatEntry{key, m.entry});
            break;
        }
    }
}

inline std::vector<FlatEntry> flatten(const Document& doc) {
    std::vector<FlatEntry> out;
    // A default Document has no sections, not even a root, and gives an empty list.
    if (!doc.sections.empty()) flattenSection(doc, 0, out);
    return out;
}

}  // namespace zarvo::textdata
