#include "core/localization/text_resolver.h"

#include "core/localization/plural_rules.h"

#include <functional>
#include <vector>

namespace zarvo {

namespace {

// Deeper than any chain of links the data can hold once cycles are dropped.
constexpr int kMaxLinkDepth = 32;

// Keys of the language that take part in a cycle of links over the merged tree.
std::vector<int> linksInCycles(const TextCatalog& language, const TextCatalog& english, int size) {
    const auto effective = [&](int id) -> const TextEntry* {
        if (const TextEntry* e = language.entry(id)) return e;
        return english.entry(id);
    };
    std::vector<int> state(std::size_t(size), 0);
    std::vector<int> stack;
    std::vector<int> found;
    std::function<void(int)> visit = [&](int id) {
        state[id] = 1;
        stack.push_back(id);
        if (const TextEntry* e = effective(id)) {
            for (const TextPiece& p : e->pieces) {
                if (p.kind != TextPiece::Kind::Reference) continue;
                if (state[p.ref] == 1) {
                    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                        if (language.entry(*it)) found.push_back(*it);
                        if (*it == p.ref) break;
                    }
                } else if (state[p.ref] == 0) {
                    visit(p.ref);
                }
            }
        }
        stack.pop_back();
        state[id] = 2;
    };
    for (int id = 0; id < size; ++id)
        if (state[id] == 0) visit(id);
    return found;
}

}  // namespace

TextResolver::TextResolver(std::shared_ptr<TextCatalog> language,
                           std::shared_ptr<const TextCatalog> english, std::vector<int>* dropped)
    : _english(std::move(english)) {
    if (language) {
        for (;;) {
            const auto cyclic = linksInCycles(*language, *_english, _english->size());
            if (cyclic.empty()) break;
            for (int id : cyclic) {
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
    static const TextEntry missing;
    const TextEntry* e = catalogOf(id).entry(id);
    return e ? *e : missing;
}

QString TextResolver::textAt(int id, int depth) const {
    return render(entry(id).pieces, {}, depth + 1);
}

QString TextResolver::render(const TextPieces& pieces, std::span<const QString> args, int depth) const {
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
    const auto form = selectPluralForm(catalogOf(id).pluralCode(), n, given);
    if (!form) return QString::number(n);
    const QString count = QString::number(n);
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
        spans.append(builder && *builder ? (*builder)(linkText) : RichSpan{linkText, {}});
    }
    return RichText(std::move(spans));
}

}  // namespace zarvo
