#pragma once

// The include direction of the libraries in src/: which folder may include which, which folders
// stay free of widget headers, and which feature may include which. Used by include_direction_check
// and its test.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::includes {

// The library a file of src/ belongs to, by its folder. Each library may include itself and the
// ones it is built on: foundation <- corebridge <- features <- featuresUi <- shell, and ui on the
// foundation only (beside the features; featuresUi and the shell use it).
enum class Layer { foundation, corebridge, features, ui, featuresUi, shell, outside };

// The layer of a path relative to src/ ("core/state/container.h"). A top-level name ("bootstrap.h")
// is the shell; anything else not in a library's folder (generated headers) is outside.
Layer layerOf(std::string_view relativePath);
std::string_view layerName(Layer layer);
// Whether code of `from` may include a header of `to`.
bool mayInclude(Layer from, Layer to);
// Whether a file must not include widget headers: the foundation, the core bridge, the features'
// logic, and any data/, model/ or notifier/ folder.
bool mustStayWidgetFree(std::string_view relativePath);

struct Include {
    int line = 0;
    std::string header;
    bool angled = false;  // <...> rather than "..."
};
// The #include lines of a source text.
std::vector<Include> includesOf(std::string_view text);

struct Violation {
    std::string file;  // relative to src/
    int line = 0;
    std::string header;
    std::string reason;
};

// What each feature (a folder of src/features) declares it uses: folder -> the folders it uses.
using FeatureUses = std::map<std::string, std::set<std::string>, std::less<>>;

// Reads the features' declarations, one feature a line: "<folder>: <used> <used>..." (blank lines
// and lines starting with '#' are skipped). Fails, naming the line, on a line without a colon, a
// feature declared twice, or a used feature that has no line of its own.
std::expected<FeatureUses, std::string> parseFeatureUses(std::string_view text);

// A loop among the declared features, as the features along it with the first again at the end
// ({"a", "b", "a"}); empty when there is none.
std::vector<std::string> featureLoop(const FeatureUses& uses);

struct Rules {
    // Folders of the widget modules' headers (…/qt6/QtWidgets): <QLabel> is a widget header when
    // one of them holds a file of that name; <QtWidgets/…> and <QtWidgets> when the module folder
    // is named so.
    std::vector<std::filesystem::path> widgetHeaderDirs;
    // When given, a file of a feature includes only its own feature and those it declares (the
    // views of a used feature only from views: the layers already keep logic off the views).
    std::optional<FeatureUses> featureUses;
};

// Every include in the sources under `srcRoot` that goes against the direction, in file and line
// order. A quoted header is looked up beside the including file first, then from `srcRoot`, as the
// compiler does.
std::vector<Violation> check(const std::filesystem::path& srcRoot, const Rules& rules);

}  // namespace zarvo::includes
