/*
 * Helpers that cut, decode and check text passed as a std::string_view. They don't call each other
 * and keep no state between calls. trim and splitLines return views into the caller's text, so
 * that text must outlive the result, while split and the two decoders return strings of their own.
 * The decoders answer malformed input with an empty optional, and the two checks answer with a
 * bool after at most one pass.
 */
#include "text_codec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tavrik_core {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// Only '\n' is cut away, so a CRLF line keeps its '\r'. "a\n" gives "a" and an empty line; an
// empty text gives one empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        const auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// n separators give n + 1 parts, empty ones included: "a,,b" gives "a", "" and "b".
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    // The value of each symbol; -1: not a symbol, -2: white space that is skipped.
    static constexpr auto kValues = [] {
        std::array<signed char, 256> values{};
        values.fill(-1);
        for (int c = 'A'; c <= 'Z'; ++c) values[c] = static_cast<signed char>(c - 'A');
        for (int c = 'a'; c <= 'z'; ++c) values[c] = static_cast<signed char>(c - 'a' + 26);
        for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<signed char>(c - '0' + 52);
        values['+'] = values['-'] = 62;
        values['/'] = values['_'] = 63;
        values[' '] = values['\t'] = values['\r'] = values['\n'] = -2;
        return values;
    }();
    // Written through a pointer into a buffer of the largest size, cut to what was decoded.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    // n symbols decode to at most n / 4 * 3 + 2 bytes, so the pointer stays inside the buffer: 7
    // symbols give 5 bytes and the buffer holds 6.
    char* next = out.data();
    std::uint32_t buffer = 0;
    int bits = 0;
    size_t symbols = 0;
    bool padding = false;
    for (char c : text) {
        // A plain char may be negative, so it is made unsigned before it serves as an index.
        const int v = kValues[static_cast<unsigned char>(c)];
        if (v >= 0 && !padding) {
            // Only the low `bits` bits are still unread; older ones simply shift out at the top.
            // For "TW" (19, 22) the buffer is 1238 with 12 bits, and 1238 >> 4 gives 77, 'M'.
            buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
            bits += 6;
            ++symbols;
            if (bits >= 8) {
                bits -= 8;
                *next++ = static_cast<char>((buffer >> bits) & 0xFF);
            }
            continue;
        }
        if (v == -2) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        return std::nullopt;  // not a symbol, or data after padding
    }
    if (symbols % 4 == 1) return std::nullopt;  // a lone symbol carries no whole byte
    out.resize(static_cast<size_t>(next - out.data()));
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const auto percent = text.find('%', start);
        out.append(text.substr(start, percent == std::string_view::npos ? std::string_view::npos : percent - start));
        if (percent == std::string_view::npos) return out;
        // Both digits must lie inside the text: "%4" has size 2 and fails here, "%41" passes and
        // gives 65, 'A'.
        if (percent + 2 >= text.size()) return std::nullopt;
        const int hi = hex(text[percent + 1]);
        const int lo = hex(text[percent + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Going on behind the sequence keeps a decoded '%' from being decoded again: "%2541"
        // becomes "%41".
        start = percent + 3;
    }
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII, the bulk of every real text, eight bytes at a time.
        while (i + 8 <= text.size()) {
            std::uint64_t word;
            // Copied because the position need not be aligned for a 64-bit read. The mask tests
            // the top bit of each byte, so byte order doesn't matter.
            std::memcpy(&word, text.data() + i, sizeof word);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text fails before it is read.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by `extra`. It refuses overlong forms:
        // C0 80 decodes to 0, below 0x80.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// "[[1]]" exceeds limit 1 at its second bracket but not limit 2. Bracket kinds are not matched,
// and a stray closing bracket never takes the depth below zero.
bool nestsDeeperThan(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : json) {
        if (inString) {
            // An escape covers just one character, so after two backslashes a quote does end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace tavrik_core
