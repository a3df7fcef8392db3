// Generates the typed access to the text tree from the English data file.
//
//   text_tree_generator <en.json> <output folder>
//
// Writes <output folder>/gen/translations.h and translations.cpp: the table of dotted keys in
// declaration order (kTextKeys) and one class per section, `Translations<Path>En`, whose members
// read their texts through a TextSource. Fails, listing every problem, when the data file is not
// a complete and consistent English tree.

#include "core/localization/text_data_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace td = zarvo::textdata;

namespace {

const std::set<std::string> kReservedWords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "import", "inline", "int", "long", "module", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    // Qt's keyword macros
    "signals", "slots", "emit", "foreach", "forever",
};

std::string cppName(const std::string& name) {
    return kReservedWords.contains(name) ? name + "_" : name;
}

std::string className(const std::string& path) {
    std::string out = "Translations";
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '.')) {
        part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
        out += part;
    }
    return out + "En";
}

// A narrow literal that keeps the UTF-8 bytes exactly (octal escapes cannot swallow what follows).
std::string narrowLiteral(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string stringLiteral(const std::string& s) {
    return "QString::fromUtf8(" + narrowLiteral(s) + ")";
}

std::string entrySummary(const td::Entry& entry) {
    std::string out;
    const auto pieces = [&](const td::Pieces& ps) {
        std::string s;
        for (const auto& p : ps) {
            if (!s.empty()) s += " + ";
            switch (p.kind) {
            case td::Piece::Kind::Literal: s += td::Json(p.text).dump(); break;
            case td::Piece::Kind::Argument: s += p.name; break;
            case td::Piece::Kind::Reference: s += "[" + p.ref + "]"; break;
            case td::Piece::Kind::LinkText: s += p.name + "(" + td::Json(p.text).dump() + ")"; break;
            case td::Piece::Kind::LinkReference: s += p.name + "([" + p.ref + "])"; break;
            }
        }
        return s.empty() ? std::string("\"\"") : s;
    };
    if (entry.kind != zarvo::TextKind::Plural) return pieces(entry.pieces);
    for (int i = 0; i < zarvo::kPluralFormCount; ++i) {
        if (!entry.forms[i]) continue;
        if (!out.empty()) out += "; ";
        out += std::string(zarvo::kPluralFormNames[i]) + ": " + pieces(*entry.forms[i]);
    }
    return out;
}

const char* kindName(zarvo::TextKind kind) {
    switch (kind) {
    case zarvo::TextKind::Plain: return "TextKind::Plain";
    case zarvo::TextKind::Linked: return "TextKind::Linked";
    case zarvo::TextKind::Parameterised: return "TextKind::Parameterised";
    case zarvo::TextKind::Plural: return "TextKind::Plural";
    case zarvo::TextKind::Rich: return "TextKind::Rich";
    case zarvo::TextKind::MapEntry: return "TextKind::MapEntry";
    }
    return "";
}

bool textLike(zarvo::TextKind kind) {
    return kind == zarvo::TextKind::Plain || kind == zarvo::TextKind::Linked ||
           kind == zarvo::TextKind::MapEntry;
}

std::string joined(const std::vector<std::string>& names, const std::string& sep) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : sep) + n;
    return out;
}

// The typed member of a text: its return type, its parameters and its body.
struct Accessor {
    std::string returnType;
    std::string parameters;
    std::string body;
};

Accessor accessorOf(const td::Entry& entry, int id) {
    const std::string key = std::to_string(id);
    // Parameters of `type`, and the list of `value(name)` that passes them on.
    const auto pass = [&](const std::string& type, const auto& value) {
        std::vector<std::string> decl, values;
        for (const auto& p : td::parameterNames(entry)) {
            decl.push_back(type + " " + p);
            values.push_back(value(p));
        }
        return std::pair{joined(decl, ", "), std::to_string(values.size()) + "> pieces{" + joined(values, ", ") + "};"};
    };
    switch (entry.kind) {
    case zarvo::TextKind::Plain:
    case zarvo::TextKind::Linked:
    case zarvo::TextKind::MapEntry:
        break;
    case zarvo::TextKind::Parameterised: {
        const auto [decl, array] = pass("const TextArg&", [](const std::string& p) { return p + ".text()"; });
        return {"QString", decl, "const std::array<QString, " + array + "\n    return _root.format(" + key + ", pieces);"};
    }
    case zarvo::TextKind::Plural:
        return {"QString", "qint64 n", "return _root.plural(" + key + ", n);"};
    case zarvo::TextKind::Rich: {
        const auto [decl, array] = pass("const LinkSpanBuilder&", [](const std::string& p) { return "&" + p; });
        return {"RichText", decl,
                "const std::array<const LinkSpanBuilder*, " + array + "\n    return _root.rich(" + key + ", pieces);"};
    }
    }
    return {"QString", "", "return _root.text(" + key + ");"};
}

struct Checked {
    std::vector<td::FlatEntry> keys;
    std::map<std::string, int> index;
};

// Everything the English tree must satisfy beyond being readable.
std::vector<std::string> check(const td::Document& doc, Checked& out) {
    std::vector<std::string> problems = doc.problems;
    out.keys = td::flatten(doc);
    for (std::size_t i = 0; i < out.keys.size(); ++i)
        if (!out.index.emplace(out.keys[i].key, static_cast<int>(i)).second)
            problems.push_back(out.keys[i].key + ": the dotted key is not unique");

    std::set<std::string> classes;
    for (const auto& section : doc.sections) {
        if (section.path.empty()) continue;
        if (!classes.insert(className(section.path)).second)
            problems.push_back(section.path + ": its class name " + className(section.path) +
                               " is taken by another section");
        std::set<std::string> members;
        for (const auto& m : section.members)
            if (!members.insert(cppName(m.name)).second)
                problems.push_back(td::joinKey(section.path, m.name) + ": duplicate member");
    }
    for (const auto& m : doc.sections.front().members)
        if (m.type != td::Member::Type::Section)
            problems.push_back(m.name + ": the root holds sections only");

    for (const auto& flat : out.keys) {
        const auto& e = flat.entry;
        std::vector<const td::Pieces*> all;
        if (e.kind == zarvo::TextKind::Plural) {
            for (const auto& f : e.forms)
                if (f) all.push_back(&*f);
        } else {
            all.push_back(&e.pieces);
        }
        std::map<std::string, int> uses;
        for (const auto* pieces : all)
            for (const auto& p : *pieces) {
                if (p.kind == td::Piece::Kind::Reference || p.kind == td::Piece::Kind::LinkReference) {
                    const auto it = out.index.find(p.ref);
                    if (it == out.index.end())
                        problems.push_back(flat.key + ": refers to the unknown key " + p.ref);
                    else if (!textLike(out.keys[it->second].entry.kind))
                        problems.push_back(flat.key + ": refers to " + p.ref + ", which is not a text");
                }
                if (p.kind == td::Piece::Kind::LinkText || p.kind == td::Piece::Kind::LinkReference)
                    ++uses[p.name];
            }
        for (const auto& [name, count] : uses)
            if (count != 1) problems.push_back(flat.key + ": the link " + name + " is used more than once");
        if (e.kind == zarvo::TextKind::Linked &&
            std::none_of(e.pieces.begin(), e.pieces.end(),
                         [](const td::Piece& p) { return p.kind == td::Piece::Kind::Reference; }))
            problems.push_back(flat.key + ": a linked text without a reference");
        for (const auto& name : td::parameterNames(e))
            if (kReservedWords.contains(name))
                problems.push_back(flat.key + ": the parameter name " + name + " is reserved in C++");
    }

    // Linked texts must not refer to themselves, directly or through others.
    std::vector<int> state(out.keys.size(), 0);
    std::function<bool(int)> acyclic = [&](int i) {
        if (state[i] == 2) return true;
        if (state[i] == 1) return false;
        state[i] = 1;
        for (const auto& p : out.keys[i].entry.pieces)
            if (p.kind == td::Piece::Kind::Reference) {
                const auto it = out.index.find(p.ref);
                if (it != out.index.end() && !acyclic(it->second)) return false;
            }
        state[i] = 2;
        return true;
    };
    for (std::size_t i = 0; i < out.keys.size(); ++i)
        if (out.keys[i].entry.kind == zarvo::TextKind::Linked && !acyclic(static_cast<int>(i))) {
            problems.push_back(out.keys[i].key + ": linked texts form a cycle");
            break;
        }
    return problems;
}

struct Writer {
    const td::Document& doc;
    const Checked& checked;
    std::ostringstream h;
    std::ostringstream cpp;

    int id(const std::string& key) const { return checked.index.at(key); }

    // Declares the section's class in the header and defines its members in the source.
    void writeSection(const td::Section& section, const std::string& cls) {
        h << "class " << cls << " {\npublic:\n"
          << "    explicit " << cls << "(const TextSource& root);\n"
          << "    ~" << cls << "();\n"
          << "    " << cls << "(const " << cls << "&) = delete;\n"
          << "    " << cls << "& operator=(const " << cls << "&) = delete;\n\n";
        cpp << cls << "::" << cls << "(const TextSource& root) : _root(root) {}\n"
            << cls << "::~" << cls << "() = default;\n";
        std::ostringstream fields;
        for (const auto& m : section.members) {
            const std::string key = td::joinKey(section.path, m.name);
            const std::string name = cppName(m.name);
            switch (m.type) {
            case td::Member::Type::Section: {
                const std::string child = className(key);
                h << "    const " << child << "& " << name << "() const;\n";
                fields << "    mutable std::unique_ptr<" << child << "> _" << m.name << ";\n";
                cpp << "const " << child << "& " << cls << "::" << name << "() const {\n"
                    << "    if (!_" << m.name << ") _" << m.name << " = std::make_unique<" << child
                    << ">(_root);\n    return *_" << m.name << ";\n}\n";
                break;
            }
            case td::Member::Type::Map:
                h << "    // " << key << ": map of " << m.entries.size() << " entries\n"
                  << "    TextMap " << name << "() const;\n";
                cpp << "TextMap " << cls << "::" << name << "() const {\n    return TextMap({\n";
                for (const auto& [entryKey, text] : m.entries)
                    cpp << "        {" << stringLiteral(entryKey) << ", _root.text("
                        << id(key + "." + entryKey) << ")},\n";
                cpp << "    });\n}\n";
                break;
            case td::Member::Type::Text: {
                const Accessor a = accessorOf(m.entry, id(key));
                h << "    // " << key << ": " << entrySummary(m.entry) << "\n"
                  << "    " << a.returnType << " " << name << "(" << a.parameters << ") const;\n";
                cpp << a.returnType << " " << cls << "::" << name << "(" << a.parameters << ") const {\n    "
                    << a.body << "\n}\n";
                break;
            }
            }
        }
        h << "\nprivate:\n    const TextSource& _root;\n" << fields.str() << "};\n\n";
        cpp << "\n";
    }

    void write() {
        const auto& root = doc.sections.front();
        h << "// Generated from the English text data by text_tree_generator. Do not edit.\n"
          << "#pragma once\n\n"
          << "#include \"core/localization/text_source.h\"\n\n"
          << "#include <array>\n#include <memory>\n\n"
          << "namespace zarvo {\n\n"
          << "inline constexpr int kTextKeyCount = " << checked.keys.size() << ";\n"
          << "inline constexpr int kTextSectionCount = " << doc.sections.size() - 1 << ";\n"
          << "// Every dotted key of the tree, in declaration order; a key's index is its id.\n"
          << "extern const std::array<TextKeyInfo, kTextKeyCount> kTextKeys;\n\n";
        for (const auto& s : doc.sections)
            if (!s.path.empty()) h << "class " << className(s.path) << ";\n";
        h << "\n";

        cpp << "// Generated from the English text data by text_tree_generator. Do not edit.\n"
            << "#include \"gen/translations.h\"\n\n"
            << "namespace zarvo {\n\n"
            << "const std::array<TextKeyInfo, kTextKeyCount> kTextKeys{{\n";
        for (const auto& flat : checked.keys)
            cpp << "    {" << narrowLiteral(flat.key) << ", " << kindName(flat.entry.kind) << ", "
                << narrowLiteral(joined(td::parameterNames(flat.entry), " ")) << "},\n";
        cpp << "}};\n\n";

        // Children are declared before their parents only by name; members are defined in the
        // source, so the order of the class definitions does not matter.
        for (const auto& s : doc.sections)
            if (!s.path.empty()) writeSection(s, className(s.path));
        writeSection(root, "TranslationsSections");

        h << "}  // namespace zarvo\n";
        cpp << "}  // namespace zarvo\n";
    }
};

bool writeIfChanged(const std::filesystem::path& path, const std::string& content) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == content) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: text_tree_generator <en.json> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto doc = td::readDocument(bytes.str());
    if (!doc) {
        std::cerr << argv[1] << ": " << doc.error() << "\n";
        return 1;
    }
    Checked checked;
    const auto problems = check(*doc, checked);
    if (!problems.empty()) {
        for (const auto& p : problems) std::cerr << argv[1] << ": " << p << "\n";
        return 1;
    }
    Writer writer{*doc, checked, {}, {}};
    writer.write();
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / "gen";
    std::filesystem::create_directories(dir);
    if (!writeIfChanged(dir / "translations.h", writer.h.str()) ||
        !writeIfChanged(dir / "translations.cpp", writer.cpp.str())) {
        std::cerr << dir << ": cannot write the generated files\n";
        return 1;
    }
    return 0;
}
