/*
 * Splits a host into labels, collects the scripts of each and reports the first label whose mix is
 * not a plain one.
 */
#include "utils/host_scripts.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace zarvo {

namespace {

using Scripts = QSet<QChar::Script>;

bool within(const Scripts& scripts, std::initializer_list<QChar::Script> allowed) {
    return std::all_of(scripts.begin(), scripts.end(),
                       [&](QChar::Script s) { return std::find(allowed.begin(), allowed.end(), s) != allowed.end(); });
}

bool isPlainMix(const Scripts& scripts) {
    if (scripts.size() <= 1) return true;
    // Subsets pass too, so Latin with Hangul needs no Han. Latin with Cyrillic fits none of the
    // three lists.
    return within(scripts, {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana}) ||
           within(scripts, {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo}) ||
           within(scripts, {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul});
}

Scripts scriptsOf(const QString& label) {
    Scripts scripts;
    for (const char32_t c : label.toUcs4()) {
        const QChar::Script s = QChar::script(c);
        if (s != QChar::Script_Common && s != QChar::Script_Inherited && s != QChar::Script_Unknown) scripts.insert(s);
    }
    return scripts;
}

}  // namespace

bool hostMixesScripts(const QString& host) {
    for (const QString& label : host.split(u'.', Qt::SkipEmptyParts)) {
        const bool encoded = label.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive);
        // An encoded label is all ASCII and would count as plain Latin, so it is decoded first.
        // The flag has it decoded without regard to Qt's list of accepted top-level domains.
        const QString shown = encoded ? QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist) : label;
        if (!isPlainMix(scriptsOf(shown))) return true;
    }
    return false;
}

}  // namespace zarvo
