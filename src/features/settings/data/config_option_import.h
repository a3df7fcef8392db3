#pragma once

#include "core/logger/logger.h"
#include "core/state/container.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <type_traits>

namespace zarvo {

// What an options import did.
struct OptionsImportReport {
    int imported = 0;
    // Entries present but not readable (a wrong type, an unknown enumeration value).
    int skipped = 0;
    // LAN access would have been switched on with no password: it was left off for the user to
    // confirm.
    bool lanHeldBack = false;
};

// The value at a dotted path ("a.b.c") of an option document, or none.
template <class Json>
    requires std::is_same_v<std::remove_const_t<Json>, nlohmann::ordered_json>
Json* locateOptionPath(Json& root, const QString& path) {
    Json* at = &root;
    for (const QString& part : path.split(u'.')) {
        if (!at->is_object()) return nullptr;
        const auto it = at->find(part.toStdString());
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

// Reads an options text (from the clipboard or a file) into the option preferences of
// `container`: every exported path found is written, what cannot be read is skipped (each logged
// as a debug line of `logger`). A text that is not a JSON object, or nests deeper than the bound
// of every document from outside, fails and changes nothing. LAN access that the text would switch
// on while no password is set stays off (`lanHeldBack`).
std::expected<OptionsImportReport, QString> importOptionDocument(state::Container& container, const QString& text,
                                                                 const log::Logger& logger);

}  // namespace zarvo
