/*
 * Defines a dialog provider whose default throws std::logic_error, so a missing override fails
 * when the value is built.
 */
#include "core/dialog/dialog_service.h"

#include <stdexcept>

namespace zarvo {

const state::Provider<std::shared_ptr<DialogService>> dialogServiceProvider(
    QStringLiteral("dialogServiceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<DialogService> { throw std::logic_error("override dialogServiceProvider"); });

}  // namespace zarvo
