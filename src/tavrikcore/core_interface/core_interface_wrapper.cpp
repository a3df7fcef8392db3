/*
 * Builds a desktop core interface from the given options without starting the core.
 */
#include "tavrikcore/core_interface/core_interface_wrapper.h"

namespace zarvo {

std::unique_ptr<CoreInterfaceDesktop> getCoreInterface(CoreInterfaceDesktop::Options options) {
    return std::make_unique<CoreInterfaceDesktop>(std::move(options));
}

}  // namespace zarvo
