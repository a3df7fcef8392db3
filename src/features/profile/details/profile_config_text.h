#pragma once

// The part of a profile's configuration that the details page edits, and the way an edited part
// goes back into the stored configuration.

#include <QString>

#include <expected>

namespace zarvo {

// The outbounds and endpoints of a configuration, as the details page shows them: the outbounds
// that carry traffic (objects with a "type" other than "selector", "urltest", "dns" and "block",
// whose "tag" is not "direct", "bypass" or "direct-fragment"), and every endpoint, written as
//   {"outbounds": [...],"endpoints":[...] }
// with both lists in compact JSON. A text that is not JSON, a document that is not an object, or
// "endpoints" that is neither a list nor absent/null is refused with the reason.
std::expected<QString, QString> reduceProfileConfig(const QString& text);

// The stored configuration with an edited reduced text written back into it: every outbound that
// the reduction keeps is replaced, slot by slot and in order, by the edited outbounds (further
// edited ones follow the last such slot, missing ones leave their slots), the outbounds the
// reduction hides stay where they are, "endpoints" becomes the edited list, and every other
// section of the stored document stays as it was. Other top-level keys the user added to the
// edited text are written too. Refused (with the reason) when either text is not a JSON object.
std::expected<QString, QString> mergeEditedProfileConfig(const QString& stored, const QString& edited);

}  // namespace zarvo
