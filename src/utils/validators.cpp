/*
 * Checks the form of ports, URLs, domains, IPv4 blocks, and process names and paths. Each pattern
 * is built on the first call that needs it and kept as a function-local static for later calls.
 * The patterns are anchored at both ends, so the whole text has to fit; only the URL check trims
 * and lower-cases its input first.
 */
#include "utils/validators.h"

#include "utils/ecma_regex.h"

namespace zarvo {

namespace {

// The patterns, in ECMAScript syntax.
const EcmaRegex& portRegex() {
    // The alternatives split 1 to 65535 by leading digits: 655[0-2][0-9] ends at 65529 and
    // 6553[0-5] takes the last six. "0" and "080" fail because the first digit cannot be zero.
    static const EcmaRegex re(
        uR"re(^([1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$)re");
    return re;
}

const EcmaRegex& portOrPortRangeRegex() {
    // Each end runs from 1 to 65000 and the second is optional, so "443" and "1000:2000" both
    // match.
    static const EcmaRegex re(
        uR"re(^(65000|6[0-4]\d{3}|[1-5]\d{4}|[1-9]\d{0,3})(:(65000|6[0-4]\d{3}|[1-5]\d{4}|[1-9]\d{0,3}))?$)re");
    return re;
}

const EcmaRegex& urlRegex() {
    static const EcmaRegex re(
        uR"re(^(?:(?:https?|ftp):\/\/)(?:\S+(?::\S*)?@)?(?:(?:[0-9]{1,3}\.){3}[0-9]{1,3}|(?:(?:[a-z\u00a1-\uffff0-9]+-?)*[a-z\u00a1-\uffff0-9]+)(?:\.(?:[a-z\u00a1-\uffff0-9]+-?)*[a-z\u00a1-\uffff0-9]+)*(?:\.(?:[a-z\u00a1-\uffff]{2,})))(?::\d{2,5})?(?:\/[^\s]*)?#?.*$)re");
    return re;
}

const EcmaRegex& ipCidrRegex() {
    static const EcmaRegex re(
        uR"re(^(25[0-5]|2[0-4]\d|1\d{2}|\d{1,2})\.(25[0-5]|2[0-4]\d|1\d{2}|\d{1,2})\.(25[0-5]|2[0-4]\d|1\d{2}|\d{1,2})\.(25[0-5]|2[0-4]\d|1\d{2}|\d{1,2})(/(3[0-2]|[1-2]\d|\d))?$)re");
    return re;
}

const EcmaRegex& domainRegex() {
    static const EcmaRegex re(uR"re(^([a-zA-Z\d\-]+\.)+[a-zA-Z\d\-]{2,}$)re", /*ignoreCase=*/true);
    return re;
}

const EcmaRegex& domainSuffixRegex() {
    static const EcmaRegex re(uR"re(^\.[a-zA-Z\d\-]{2,}$)re", /*ignoreCase=*/true);
    return re;
}

const EcmaRegex& processNameWindowsRegex() {
    // The lookbehind refuses a space or dot just before the extension: "a.exe" matches, "a .exe"
    // does not.
    static const EcmaRegex re(uR"re(^[^<>:"\\/|?*]+(?<![\s.])\.(exe|bat|cmd|com)$)re", /*ignoreCase=*/true);
    return re;
}

const EcmaRegex& processNameLinuxRegex() {
    static const EcmaRegex re(uR"re(^[^\\]+$)re");
    return re;
}

const EcmaRegex& processNameMacOSRegex() {
    static const EcmaRegex re(uR"re(^[^\\:]+$)re");
    return re;
}

const EcmaRegex& processPathWindowsRegex() {
    static const EcmaRegex re(
        uR"re(^[a-zA-Z]:\\([^<>:"\\/|?*]*(?<!\\)\\)*[^<>:"\\/|?*]+(?<![\s.])\.(exe|bat|cmd|com)$)re",
        /*ignoreCase=*/true);
    return re;
}

const EcmaRegex& processPathLinuxRegex() {
    // The lookbehind refuses an empty folder name, so "/usr//x" fails, and the last part must not
    // be empty, so "/usr/" fails too.
    static const EcmaRegex re(uR"re(^/([^/]*(?<!/)/)*[^/]+$)re");
    return re;
}

const EcmaRegex& processPathMacOSRegex() {
    static const EcmaRegex re(uR"re(^/([^/:]*(?<!/)/)*[^/:]+$)re");
    return re;
}

}  // namespace

bool isPort(QStringView text) { return portRegex().matches(text); }

bool isPortOrPortRange(QStringView text) { return portOrPortRangeRegex().matches(text); }

bool isUrl(QStringView text) { return urlRegex().matches(ecmaTrim(text).toLower()); }

bool isDomain(QStringView text) { return domainRegex().matches(text); }

bool isDomainSuffix(QStringView text) { return domainSuffixRegex().matches(text); }

bool isIpCidr(QStringView text) { return ipCidrRegex().matches(text); }

bool isProcessName(QStringView text) {
    // One platform's form is enough, whichever system this runs on.
    return processNameWindowsRegex().matches(text) || processNameLinuxRegex().matches(text) ||
           processNameMacOSRegex().matches(text);
}

bool isProcessPath(QStringView text) {
    return processPathWindowsRegex().matches(text) || processPathLinuxRegex().matches(text) ||
           processPathMacOSRegex().matches(text);
}

}  // namespace zarvo
