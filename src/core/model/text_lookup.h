#pragma once

#include <QString>

#include <functional>

namespace zarvo {

// Gives the interface text of a dotted key of the text tree ("common.notSet") in the current
// language. Value types that present themselves take one, so they do not depend on where the
// texts come from.
using TextLookup = std::function<QString(const QString& key)>;

}  // namespace zarvo
