/*
 * Reads texts by id from a language's catalog laid over the English one, joining literal pieces,
 * arguments and the texts of linked keys. The constructor first drops language entries whose links
 * would loop or expand too far, and the reading methods then follow links by recursion. They get
 * their entry from one place that picks the catalog, so a linked key falls back to English in the
 * same way as a key read directly.
 */
#include "core/localization/text_resolver.h"

#include "core/localization/plural_rules.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace zarvo {

namespace {

// Deeper than any chain of links the data can hold once cycles are dropped.
constexpr int kMaxLinkDepth = 32;
// Longer than any text the data can hold with its links read out: a few links that each read
// another one several times would otherwise grow a text exponentially.
constexpr qint64 kMaxExpandedLength = 64 * 1024;

// Every piece that reads another key: references, and link pieces built from a key's text.
template <class Visit>
void forEachLink(const TextEntry& entry, Visit visit) {
    const auto scan = [&](const TextPieces& pieces) {
        for (const TextPiece& p : pieces) {
            // A link with a negative `ref` carries its own text and reads no other key.
            if ((p.kind == TextPiece::Kind::Reference || p.kind == TextPiece::Kind::Link) && p.ref >= 0) visit(p.ref);
        }
    };
    scan(entry.pieces);
    // Links in every plural form count, since any count may later pick that form.
    for (const auto& form : entry.forms)
        if (form) scan(*form);
}

// Keys of the language that take part in a cycle of links over the merged tree.
std::vector<int> linksInCycles(const TextCatalog& language, const TextCatalog& english, int size) {
    // A cycle may run through both catalogs, so the walk must see the entry that a read would get.
    const auto effective = [&](int id) -> const TextEntry* {
        if (const TextEntry* e = language.entry(id)) return e;
        return english.entry(id);
    };
    // 0 is not visited, 1 is on the current path, 2 is finished.
    std::vector<int> state(std::size_t(size), 0);
    std::vector<int> stack;
    std::vector<int> found;
    std::function<void(int)> visit = [&](int id) {
        state[id] = 1;
        stack.push_back(id);
        if (const TextEntry* e = effective(id)) {
            forEachLink(*e, [&](int ref) {
                if (ref >= size) return;
                if (state[ref] == 1) {
                    // A `ref` in state 1 is still on the path, so the stack from its top down to
                    // `ref` is the cycle. With 3, 5, 8 on the stack and a link from 8 to 5, ids 8
                    // and 5 are on it and 3 is not. English entries are passed over, and an id on
                    // two cycles can be listed twice.
                    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                        if (language.entry(*it)) found.push_back(*it);
                        if (*it == ref) break;
                    }
                } else if (state[ref] == 0) {
                    visit(ref);
                }
            });
        }
        stack.pop_back();
        state[id] = 2;
    };
    for (int id = 0; id < size; ++id)
        if (state[id] == 0) visit(id);
    return found;
}

// Keys of the language whose text, with its links read out, grows past kMaxExpandedLength or
// nests deeper than kMaxLinkDepth. The tree holds no cycle when this runs.
std::vector<int> linksTooLarge(const TextCatalog& language, const TextCatalog& english, int size) {
    const auto effective = [&](int id) -> const TextEntry* {
        if (const TextEntry* e = language.entry(id)) return e;
        return english.entry(id);
    };
    struct Extent {
        qint64 length = -1;  // -1: not measured yet
        int depth = 0;
    };
    std::vector<Extent> extent(static_cast<std::size_t>(size));
    std::function<Extent(int)> measure = [&](int id) -> Extent {
        // Each key is measured once, however many texts link to it.
        if (extent[std::size_t(id)].length >= 0) return extent[std::size_t(id)];
        Extent own{0, 0};
        if (const TextEntry* e = effective(id)) {
            const auto addLiterals = [&](const TextPieces& pieces) {
                for (const TextPiece& p : pieces) own.length += p.text.size();
            };
            addLiterals(e->pieces);
            // All forms are added up although a read uses one, so a plural text is measured by
            // their sum.
            for (const auto& form : e->forms)
                if (form) addLiterals(*form);
            forEachLink(*e, [&](int ref) {
                if (ref >= size) return;
                const Extent linked = measure(ref);
                // The cap keeps a value that still counts as too large but cannot overflow as
                // links multiply: 40000 plus 40000 is stored as 65537.
                own.length = std::min(own.length + linked.length, kMaxExpandedLength + 1);
                // A key without links has depth 0 and a key linking to it has 1, so a chain of 33
                // links is the shortest one refused.
                own.depth = std::max(own.depth, linked.depth + 1);
            });
        }
        extent[std::size_t(id)] = own;
        return own;
    };
    std::vector<int> found;
    for (int id = 0; id < size; ++id) {
        const Extent e = measure(id);
        if (language.entry(id) && (e.length > kMaxExpandedLength || e.depth > kMaxLinkDepth)) found.push_back(id);
    }
    return found;
}

}  // namespace

TextResolver::TextResolver(std::shared_ptr<TextCatalog> language,
                           std::shared_ptr<const TextCatalog> english, std::vector<int>* dropped)
    : _english(std::move(english)) {
    if (language) {
        // The language's texts fall back to English (which holds no such links) until none is left.
        for (;;) {
            // Cycles must be gone before lengths are measured, because that recursion would not
            // end on one. A drop lets the English entry show through and so changes the merged
            // tree, which is why both checks run again until neither refuses a key.
            auto refused = linksInCycles(*language, *_english, _english->size());
            if (refused.empty()) refused = linksTooLarge(*language, *_english, _english->size());
            if (refused.empty()) break;
            for (int id : refused) {
                language->drop(id);
                if (dropped) dropped->push_back(id);
            }
        }
        _language = std::move(language);
    }
}

const TextCatalog& TextResolver::catalogOf(int id) const {
    return languageGives(id) ? *_language : *_english;
}

const TextEntry& TextResolver::entry(int id) const {
    // Stands in for an id that neither catalog gives. It is static because a reference to it is
    // returned.
    static const TextEntry missing;
    const TextEntry* e = catalogOf(id).entry(id);
    return e ? *e : missing;
}

QString TextResolver::textAt(int id, int depth) const {
    // A linked text gets no arguments, so an argument piece inside it adds nothing.
    return render(entry(id).pieces, {}, depth + 1);
}

QString TextResolver::render(const TextPieces& pieces, std::span<const QString> args, int depth) const {
    // Direct reads start at 0 and each link adds 1, so a chain of 32 links still renders, the same
    // bound the constructor applies.
    if (depth > kMaxLinkDepth) return {};
    if (pieces.size() == 1 && pieces.front().kind == TextPiece::Kind::Literal) return pieces.front().text;
    QString out;
    for (const TextPiece& p : pieces) {
        switch (p.kind) {
        case TextPiece::Kind::Literal:
            out += p.text;
            break;
        case TextPiece::Kind::Argument:
            if (p.slot >= 0 && std::size_t(p.slot) < args.size()) out += args[std::size_t(p.slot)];
            break;
        case TextPiece::Kind::Reference:
            out += textAt(p.ref, depth);
            break;
        case TextPiece::Kind::Link:
            out += p.ref >= 0 ? textAt(p.ref, depth) : p.text;
            break;
        }
    }
    return out;
}

QString TextResolver::text(int id) const { return render(entry(id).pieces, {}, 0); }

QString TextResolver::format(int id, std::span<const QString> args) const {
    return render(entry(id).pieces, args, 0);
}

QString TextResolver::plural(int id, qint64 n) const {
    const TextEntry& e = entry(id);
    PluralFormsGiven given{};
    for (int i = 0; i < kPluralFormCount; ++i) given[i] = e.forms[i].has_value();
    // The plural code comes from the catalog that gives the entry, so an English fallback is not
    // matched against the language's code. The dereference below relies on the chosen form being
    // one marked in `given`.
    const auto form = selectPluralForm(catalogOf(id).pluralCode(), n, given);
    if (!form) return QString::number(n);
    const QString count = QString::number(n);
    // The count is the only argument, so it fills slot 0.
    return render(*e.forms[int(*form)], std::span<const QString>(&count, 1), 0);
}

RichText TextResolver::rich(int id, std::span<const LinkSpanBuilder* const> builders) const {
    QList<RichSpan> spans;
    for (const TextPiece& p : entry(id).pieces) {
        if (p.kind != TextPiece::Kind::Link) {
            spans.append(RichSpan{render({p}, {}, 0), {}});
            continue;
        }
        const QString linkText = p.ref >= 0 ? textAt(p.ref, 0) : p.text;
        const LinkSpanBuilder* builder =
            p.slot >= 0 && std::size_t(p.slot) < builders.size() ? builders[std::size_t(p.slot)] : nullptr;
        // With a slot out of range or an empty builder, the link's text still appears as a span.
        spans.append(builder && *builder ? (*builder)(linkText) : RichSpan{linkText, {}});
    }
    return RichText(std::move(spans));
}

}  // namespace zarvo
