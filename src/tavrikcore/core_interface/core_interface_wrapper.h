#pragma once

#include "tavrikcore/core_interface/core_interface_desktop.h"

#include <memory>

namespace zarvo {

// A new desktop core interface on the default port, with the library beside the executable and
// both clients unassigned. `options` redirects the port and the library path (tests).
std::unique_ptr<CoreInterfaceDesktop> getCoreInterface(CoreInterfaceDesktop::Options options = {});

}  // namespace zarvo
