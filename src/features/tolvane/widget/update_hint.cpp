/*
 * Shows the updater's error text and hides itself when there is none. It keeps no copy of the
 * state: the subscription made in the constructor rewrites text and visibility on each update.
 */
#include "features/tolvane/widget/update_hint.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/widget/update_view_parts.h"
#include "ui/theme/palette_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

using namespace update_view_parts;

UpdateHint::UpdateHint(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("updateHint"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 0, 16, 8);
    _text = wrappingLabel(this, QStringLiteral("updateHintText"));
    scaleFont(_text, 0.85);
    // The app's style sheet colours labels: the error tone follows a theme change.
    _text->setProperty("tone", QStringLiteral("error"));
    box->addWidget(_text);
    // Stays hidden until the subscription delivers a state with an error.
    QWidget::hide();
    state::observe(this, container, zarvoUpdateProvider, [this](const auto&, const ZarvoUpdateState& update) {
        // A cleared error also empties the label, so no old text is left behind.
        _text->setText(update.error.value_or(QString()));
        setVisible(update.error.has_value());
    });
}

}  // namespace zarvo
