/*
 * Lets the user tick several rule protocols and closes with the ticked list. The selection lives
 * in provider state rather than in the boxes: a click tells the notifier, the observer copies the
 * new state back into the boxes, and Done reads the state.
 */
#include "ui/overlay/setting_checkbox_dialog.h"

#include "core/dialog/dialog_checkbox_notifier.h"
#include "core/state/view_subscription.h"
#include "ui/overlay/dialog_parts.h"
#include "ui/overlay/setting_dialog_parts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace zarvo::ui {

using namespace setting_dialog_parts;
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;

namespace {

constexpr int kCheckboxListMaxHeight = 300;

}  // namespace

const QStringList& ruleProtocols() {
    // These strings serve as object names, label keys and selection entries alike, so changing one
    // changes what is stored.
    static const QStringList protocols{QStringLiteral("tls"),  QStringLiteral("http"), QStringLiteral("quic"),
                                       QStringLiteral("stun"), QStringLiteral("dns"),  QStringLiteral("bittorrent")};
    return protocols;
}

SettingCheckboxDialog::SettingCheckboxDialog(QString title, QStringList selected, QHash<QString, QString> labels,
                                             state::Container& container, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingCheckboxDialog"));
    setTitle(title);
    // The lambdas below capture `holder` and `container` by reference, so both objects must
    // outlive the dialog.
    const auto& holder = dialogCheckboxNotifierProvider(selected);
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("protocolList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMaximumHeight(kCheckboxListMaxHeight);
    QVBoxLayout* layout = nullptr;
    QWidget* list = column(area, &layout);
    for (const QString& protocol : ruleProtocols()) {
        // A protocol missing from `labels` shows its own name.
        auto* box = new QCheckBox(labels.value(protocol, protocol), list);
        box->setObjectName(protocol);
        box->setMinimumHeight(kRowHeight);
        // `clicked` comes from the user's action and not from `setChecked`, so the observer's
        // updates do not come back here as new changes.
        connect(box, &QCheckBox::clicked, this, [&container, &holder, protocol] {
            container.notifier(holder)->update(protocol);
        });
        layout->addWidget(box);
        _rows.append(box);
    }
    area->setWidget(list);
    // Six rows of 48 make 288, under the cap of 300, so the list shows whole; taller rows reach
    // the cap and scroll.
    area->setMinimumHeight(std::min(kCheckboxListMaxHeight, list->sizeHint().height()));
    setBody(area, kMinWidth, kMaxWidth, false);
    state::observe(this, container, holder, [this](const std::optional<QStringList>&, const QStringList& now) {
        for (QCheckBox* box : _rows) {
            // Keeps the box from signalling a change that only mirrors the state.
            const QSignalBlocker block(box);
            box->setChecked(now.contains(box->objectName()));
        }
    });
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
    // An empty selection still closes with a value, an empty list, which differs from Cancel's no
    // value.
    addKeyButton(this, QStringLiteral("common.done"), texts.common().done(), [this, &container, &holder] {
        closeWith(container.read(holder));
    })->setObjectName(QStringLiteral("doneButton"));
}

}  // namespace zarvo::ui
