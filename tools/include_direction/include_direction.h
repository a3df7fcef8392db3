#pragma once

// The include direction of the libraries in src/: which folder may include which, and which
// folders stay free of widget headers. Used by include_direction_check and its test.

#include <filesystem>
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

struct Rules {
    // Folders of the widget modules' headers (…/qt6/QtWidgets): <QLabel> is a widget header when
    // one of them holds a file of that name; <QtWidgets/…> and <QtWidgets> when the module folder
    // is named so.
    std::vector<std::filesystem::path> widgetHeaderDirs;
};

// Every include in the sources under `srcRoot` that goes against the direction, in file and line
// order. A quoted header is looked up beside the including file first, then from `srcRoot`, as the
// compiler does.
std::vector<Violation> check(const std::filesystem::path& srcRoot, const Rules& rules);

}  // namespace zarvo::includes
