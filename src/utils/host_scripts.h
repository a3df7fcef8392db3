#pragma once

#include <QString>

namespace zarvo {

// Whether a host name mixes writing systems within one of its labels, as a look-alike of another
// name does ("аpple" with a Cyrillic "а"). The host may be given in its ASCII form ("xn--...").
// Letters of one script are plain, and so are the mixes that a language writes every day: Latin
// with Han, Hiragana and Katakana (Japanese), with Han and Bopomofo (Chinese), or with Han and
// Hangul (Korean). Digits, hyphens and other shared signs belong to no script.
bool hostMixesScripts(const QString& host);

}  // namespace zarvo
