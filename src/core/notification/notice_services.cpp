/*
 * Defines both notice entries with builders that throw std::logic_error, so a build without an
 * override ends in an exception naming the entry to bind rather than in a null service.
 */
#include "core/notification/notice_services.h"

#include <stdexcept>

namespace zarvo {

const state::Provider<std::shared_ptr<ErrorAlertService>> errorAlertServiceProvider(
    QStringLiteral("errorAlertServiceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ErrorAlertService> { throw std::logic_error("override errorAlertServiceProvider"); });

const state::Provider<std::shared_ptr<ToastService>> toastServiceProvider(
    QStringLiteral("toastServiceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ToastService> { throw std::logic_error("override toastServiceProvider"); });

}  // namespace zarvo
