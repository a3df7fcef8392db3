/*
 * Finds each co_await whose operand is not a plain name by scanning text, without parsing. The
 * source is first reduced to its code by splitSource; each keyword hit then has to be a whole
 * word, not an operator declaration, and have an operand of another shape to become a finding.
 * Names are judged by shape alone, and their declarations are not looked up.
 */
#include "await_rule.h"

#include "source_text.h"

#include <cctype>
#include <regex>

namespace zarvo::tools {

namespace {

// The operand of the `co_await` that ends at `from`: up to the first `;`, `,` or unmatched closing
// bracket at its own nesting level.
std::string operandAt(const std::string& code, std::size_t from) {
    int depth = 0;
    std::size_t k = from;
    for (; k < code.size(); ++k) {
        const char c = code[k];
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') {
            // This bracket closes something opened before the co_await: in f(co_await g(a, b)) the
            // operand is g(a, b), whose comma sits at depth 1.
            if (depth == 0) break;
            --depth;
        } else if ((c == ';' || c == ',') && depth == 0) break;
    }
    std::string operand;
    bool space = false;
    for (std::size_t j = from; j < k; ++j) {
        if (std::isspace(static_cast<unsigned char>(code[j]))) {
            // The space is written only before a later character, so runs and line breaks become
            // one space and the ends are trimmed.
            space = !operand.empty();
        } else {
            if (space) operand += ' ';
            space = false;
            operand += code[j];
        }
    }
    return operand;
}

// Whether the keyword at `at` names an operator being declared (`operator co_await()`).
bool declaresOperator(const std::string& code, std::size_t at) {
    std::size_t k = at;
    while (k > 0 && std::isspace(static_cast<unsigned char>(code[k - 1]))) --k;
    static constexpr std::string_view word = "operator";
    return k >= word.size() && code.compare(k - word.size(), word.size(), word) == 0 &&
           (k == word.size() || !isWordChar(code[k - word.size() - 1]));
}

// Accepts task, *task and std::move(task); task.next or run() fails.
bool isNamedLocal(const std::string& operand) {
    static const std::regex named(R"(^\*?\s*[A-Za-z_]\w*$|^std::move\s*\(\s*[A-Za-z_]\w*\s*\)$)");
    return std::regex_match(operand, named);
}

}  // namespace

std::vector<AwaitFinding> findUnnamedAwaits(std::string_view source) {
    const std::string code = splitSource(source).code;
    static constexpr std::string_view keyword = "co_await";
    std::vector<AwaitFinding> findings;
    for (std::size_t at = code.find(keyword); at != std::string::npos; at = code.find(keyword, at + 1)) {
        const std::size_t end = at + keyword.size();
        // Skips longer identifiers such as my_co_await.
        if ((at > 0 && isWordChar(code[at - 1])) || (end < code.size() && isWordChar(code[end]))) continue;
        if (declaresOperator(code, at)) continue;
        const std::string operand = operandAt(code, end);
        if (isNamedLocal(operand)) continue;
        // Counted in the stripped text, so splitSource has to keep the source's line breaks.
        int line = 1;
        for (std::size_t k = 0; k < at; ++k) line += code[k] == '\n';
        findings.push_back({line, operand});
    }
    return findings;
}

}  // namespace zarvo::tools
