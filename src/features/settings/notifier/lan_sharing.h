#pragma once

// Sharing the local proxy with other devices of the local network: the SOCKS link, made afresh for
// every use from the address the core reports, the mixed port and the password.

#include "core/state/container.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace zarvo {

// The sharing link: the core's LAN address with the current mixed port and password; none (after
// the error toast) when the core cannot tell the address.
QCoro::Task<std::optional<QString>> lanSharingLinkNow(state::Container& container);

// Makes the link and puts it on the clipboard, with the success toast (the failure toast when the
// clipboard refuses it); nothing more than the error toast when there is no link.
QCoro::Task<> copyLanSharingLink(state::Container& container);

}  // namespace zarvo
