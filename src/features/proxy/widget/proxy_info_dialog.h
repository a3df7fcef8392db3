#pragma once

// The details of one outbound reported by the core: label and value rows (the empty ones left
// out), every value selectable, the exit location opening a map.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"
#include "ui/overlay/dialog_notifier.h"
#include "v2/tcore/core.pb.h"

namespace zarvo {

// The scrollable body: one row per shown value.
class OutboundInfoWidget final : public QWidget {
    Q_OBJECT
public:
    OutboundInfoWidget(const tcore::OutboundInfo& info, const Translations& texts, QWidget* parent = nullptr);
};

class ProxyInfoDialog final : public ui::DialogFrame {
    Q_OBJECT
public:
    ProxyInfoDialog(const tcore::OutboundInfo& info, const Translations& texts, QWidget* parent = nullptr);
};

// Opens the dialog for `info`; completes when it closes.
QCoro::Task<> showProxyInfo(ui::DialogNotifier& dialogs, tcore::OutboundInfo info);

}  // namespace zarvo
