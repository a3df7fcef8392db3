/*
 * Checks the #include lines of a source tree against a fixed order of layers, a ban on widget
 * headers in logic code and, when given, the uses that features declare. check collects the source
 * files and hands them one by one to checkFile, which extracts the includes, resolves quoted ones
 * to a path under the root and compares the layers of both ends. Layers and features are derived
 * from path components alone, so paths must be relative to the root and use forward slashes.
 * parseFeatureUses and featureLoop prepare and test the declarations beforehand; check itself does
 * not look for loops.
 */
#include "include_direction/include_direction.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace zarvo::includes {

namespace fs = std::filesystem;

namespace {

// The parts are views into `path`, so its characters must outlive them. Empty and "." parts are
// dropped, so "a//./b.h" gives a and b.h, but ".." is kept, which is why resolve normalises a path
// before it is classified.
std::vector<std::string_view> componentsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        if (!part.empty() && part != ".") parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

bool isSource(const fs::path& file) {
    static const std::array<std::string_view, 5> extensions{".h", ".hpp", ".cpp", ".cc", ".ipp"};
    const std::string ext = file.extension().string();
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isWidgetHeader(const std::string& header, const Rules& rules) {
    const auto parts = componentsOf(header);
    if (parts.empty()) return false;
    // A name with a folder is decided by the module's name alone. A bare name such as <QLabel>
    // needs a look on disk, since nothing in it tells a widget header from <vector>.
    for (const auto& dir : rules.widgetHeaderDirs) {
        const std::string module = dir.filename().string();
        if (parts.front() == module) return true;  // <QtWidgets/QLabel>, <QtWidgets>
        if (parts.size() == 1 && fs::is_regular_file(dir / header)) return true;  // <QLabel>
    }
    return false;
}

// The path relative to src/ that a quoted include names: beside the including file when it is
// there, else from src/ itself.
std::string resolve(const fs::path& srcRoot, const std::string& includer, const std::string& header) {
    // For "core/a/x.cpp" including "../b/y.h" this is "core/a/../b/y.h", returned as "core/b/y.h"
    // if it exists. The fallback is not checked for existence, so a header found nowhere is still
    // classified by its name.
    const fs::path beside = fs::path(includer).parent_path() / header;
    if (!fs::path(includer).parent_path().empty() && fs::exists(srcRoot / beside))
        return beside.lexically_normal().generic_string();
    return fs::path(header).lexically_normal().generic_string();
}

// The feature folder of a path relative to src/ ("features/profile/data/x.h" -> "profile"); empty
// outside the features.
std::string_view featureOf(std::string_view relativePath) {
    const auto parts = componentsOf(relativePath);
    // Three parts are needed so that a file directly in features/ is not taken for a feature:
    // "features/x.h" gives an empty name.
    if (parts.size() < 3 || parts.front() != "features") return {};
    return parts[1];
}

bool widgetFreeLayer(Layer layer) {
    return layer == Layer::foundation || layer == Layer::corebridge || layer == Layer::features;
}

bool mayUseFeature(const FeatureUses& uses, std::string_view from, std::string_view to) {
    // An empty name means that one end lies outside the features, where this rule has no say.
    // Declarations are neither mutual nor passed on: with "a: b" and "b: c", a may include b, but
    // not c, and b may not include a.
    if (from.empty() || to.empty() || from == to) return true;
    const auto declared = uses.find(from);
    return declared != uses.end() && declared->second.contains(std::string(to));
}

std::vector<Violation> checkFile(const fs::path& srcRoot, const std::string& file, const Rules& rules) {
    std::vector<Violation> found;
    const Layer from = layerOf(file);
    const bool widgetFree = mustStayWidgetFree(file);
    for (const Include& inc : includesOf(readFile(srcRoot / file))) {
        // The tests below form one chain, so an include yields at most one violation, with the
        // first reason that applies.
        auto report = [&](std::string reason) { found.push_back({file, inc.line, inc.header, std::move(reason)}); };
        if (inc.angled) {
            if (widgetFree && isWidgetHeader(inc.header, rules))
                report(widgetFreeLayer(from) ? "a widget header in " + std::string(layerName(from)) + ", which stays widget-free"
                                             : std::string("a widget header in a data, model or notifier folder"));
            // Angled includes are tested for widget headers only; layers and features apply to
            // quoted ones.
            continue;
        }
        const std::string target = resolve(srcRoot, file, inc.header);
        const Layer to = layerOf(target);
        if (to == Layer::outside) continue;
        // The layer rule already keeps the three widget-free layers off both kinds of view. The
        // next test therefore matters for data, model or notifier folders elsewhere:
        // ui/list/model/a.cpp may include ui/ by layer, yet is reported.
        if (!mayInclude(from, to))
            report(std::string(layerName(from)) + " must not include " + std::string(layerName(to)));
        else if (widgetFree && (to == Layer::ui || to == Layer::featuresUi))
            report("a header of " + std::string(layerName(to)) + " in a data, model or notifier folder");
        else if (rules.featureUses && !mayUseFeature(*rules.featureUses, featureOf(file), featureOf(target)))
            report("features/" + std::string(featureOf(file)) + " does not declare that it uses features/" +
                   std::string(featureOf(target)));
    }
    return found;
}

}  // namespace

Layer layerOf(std::string_view relativePath) {
    const auto parts = componentsOf(relativePath);
    if (parts.empty()) return Layer::outside;
    if (parts.size() == 1) return Layer::shell;
    const auto top = parts.front();
    if (top == "core" || top == "utils") return Layer::foundation;
    if (top == "tavrikcore" || top == "singbox") return Layer::corebridge;
    if (top == "ui") return Layer::ui;
    if (top == "features") {
        // Four parts ensure that parts[2] is a folder and not the file's own name:
        // "features/profile/widget/x.cpp" is a view, "features/profile/widget" is not.
        if (parts.size() >= 4 && (parts[2] == "widget" || parts[2] == "overview")) return Layer::featuresUi;
        return Layer::features;
    }
    return Layer::outside;
}

std::string_view layerName(Layer layer) {
    switch (layer) {
    case Layer::foundation: return "the foundation (core, utils)";
    case Layer::corebridge: return "the core bridge (tavrikcore, singbox)";
    case Layer::features: return "the features' logic";
    case Layer::ui: return "the UI library (ui)";
    case Layer::featuresUi: return "the features' views (widget, overview)";
    case Layer::shell: return "the shell";
    case Layer::outside: break;
    }
    return "outside the libraries";
}

bool mayInclude(Layer from, Layer to) {
    // Handles a layer including itself up front, so the cases below list only the other layers it
    // may reach.
    if (to == Layer::outside || from == to) return true;
    switch (from) {
    case Layer::foundation: return false;
    case Layer::corebridge: return to == Layer::foundation;
    case Layer::features: return to == Layer::foundation || to == Layer::corebridge;
    case Layer::ui: return to == Layer::foundation;
    case Layer::featuresUi: return to != Layer::shell;
    case Layer::shell:
    case Layer::outside: return true;
    }
    return true;
}

bool mustStayWidgetFree(std::string_view relativePath) {
    if (widgetFreeLayer(layerOf(relativePath))) return true;
    const auto parts = componentsOf(relativePath);
    if (parts.empty()) return false;
    // The last part is the file name and does not count, so a file named "model" is not bound by
    // the folder rule. The check for empty parts above keeps end() - 1 valid.
    return std::any_of(parts.begin(), parts.end() - 1,
                       [](std::string_view p) { return p == "data" || p == "model" || p == "notifier"; });
}

// Works line by line and does not evaluate conditions, so includes in both branches of an #if are
// listed.
std::vector<Include> includesOf(std::string_view text) {
    std::vector<Include> found;
    int lineNumber = 0;
    bool inComment = false;
    while (!text.empty()) {
        ++lineNumber;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The line is taken off before any `continue` below; otherwise the loop would see the same
        // line again and never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        // Block comments that span lines hide what they hold.
        if (inComment) {
            const auto close = line.find("*/");
            if (close == std::string_view::npos) continue;
            line.remove_prefix(close + 2);
            inComment = false;
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line.starts_with("/*")) {
            const auto close = line.find("*/", 2);
            if (close == std::string_view::npos) {
                inComment = true;
                continue;
            }
            line.remove_prefix(close + 2);
            // On a line of blanks the search gives npos, and min turns that into the full size,
            // leaving an empty line instead of an out-of-range removal.
            line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        }
        if (!line.starts_with('#')) continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        if (!line.starts_with("include")) continue;
        line.remove_prefix(7);
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        // Drops #include with a macro name, and also #include_next, whose rest begins with an
        // underscore.
        if (line.empty() || (line.front() != '<' && line.front() != '"')) continue;
        const char close = line.front() == '<' ? '>' : '"';
        const auto stop = line.find(close, 1);
        if (stop == std::string_view::npos) continue;
        found.push_back({lineNumber, std::string(line.substr(1, stop - 1)), close == '>'});
    }
    return found;
}

std::expected<FeatureUses, std::string> parseFeatureUses(std::string_view text) {
    FeatureUses uses;
    std::map<std::string, int, std::less<>> firstUse;  // a used feature -> the first line naming it
    std::istringstream lines{std::string(text)};
    int lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        const auto at = "line " + std::to_string(lineNumber) + ": ";
        const auto colon = line.find(':');
        std::istringstream head(line.substr(0, colon));
        std::string name;
        std::string extra;
        head >> name >> extra;
        if (name.starts_with('#') || (name.empty() && colon == std::string::npos)) continue;  // a comment, a blank line
        if (colon == std::string::npos || name.empty() || !extra.empty())
            return std::unexpected(at + "expected \"<feature>: <used feature>...\"");
        if (uses.contains(name)) return std::unexpected(at + name + " is declared twice");
        // Creates the entry even when nothing follows the colon. "a:" thus declares a feature that
        // uses no other, which the final check relies on.
        auto& used = uses[name];
        std::istringstream rest(line.substr(colon + 1));
        for (std::string feature; rest >> feature;) {
            // Must come before the move below, which gives the name away. try_emplace keeps the
            // earliest line when a feature is used several times.
            firstUse.try_emplace(feature, lineNumber);
            used.insert(std::move(feature));
        }
    }
    // Waits until all lines are read, so a feature may be used above its own declaration.
    for (const auto& [feature, line] : firstUse) {
        if (!uses.contains(feature))
            return std::unexpected("line " + std::to_string(line) + ": " + feature + " is used but not declared");
    }
    return uses;
}

std::vector<std::string> featureLoop(const FeatureUses& uses) {
    // Depth first; the path from the start to the feature at hand is the loop when it comes back.
    enum class Mark { unseen, onPath, done };
    // The keys are views into the strings of `uses`, which stays unchanged throughout. A new entry
    // starts as `unseen` because that is the enumerator with value zero.
    std::map<std::string_view, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> loop;
    const auto visit = [&](const auto& self, const std::string& feature) -> bool {
        auto& mark = marks[feature];
        // Whatever can be reached from a finished feature was searched without finding a loop, so
        // it is not walked again.
        if (mark == Mark::done) return false;
        if (mark == Mark::onPath) {
            // Only the part of the path from the repeated feature on is the loop. With a using b,
            // b using c and c using b, the path is a, b, c and the result is b, c, b. A feature
            // using itself gives a, a.
            loop.assign(std::find(path.begin(), path.end(), feature), path.end());
            loop.push_back(feature);
            return true;
        }
        mark = Mark::onPath;
        path.push_back(feature);
        if (const auto declared = uses.find(feature); declared != uses.end()) {
            for (const auto& used : declared->second)
                if (self(self, used)) return true;
        }
        path.pop_back();
        marks[feature] = Mark::done;
        return false;
    };
    // Starts from every feature in turn, since one start may not reach them all.
    for (const auto& [feature, used] : uses)
        if (visit(visit, feature)) break;
    return loop;
}

std::vector<Violation> check(const fs::path& srcRoot, const Rules& rules) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        if (entry.is_regular_file() && isSource(entry.path()))
            files.push_back(entry.path().lexically_relative(srcRoot).generic_string());
    }
    // Directory iteration has no fixed order; sorting makes the report the same from run to run.
    std::sort(files.begin(), files.end());
    std::vector<Violation> found;
    for (const auto& file : files) {
        auto inFile = checkFile(srcRoot, file, rules);
        found.insert(found.end(), inFile.begin(), inFile.end());
    }
    return found;
}

}  // namespace zarvo::includes
