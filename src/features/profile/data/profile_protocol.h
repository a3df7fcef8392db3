#pragma once

#include <QString>

namespace zarvo {

// The display name of a local profile's content, for a profile that has no name of its own.
// ProfileParser offers it as its class-level operation.
class ProfileProtocol {
public:
    // "WireGuard" for a configuration with "[Interface]"; otherwise the fragment name, or else the
    // protocol's name, of the first line whose scheme is a known one; "Unknown" when none is.
    static QString protocol(const QString& content);
};

}  // namespace zarvo
