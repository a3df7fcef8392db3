/*
 * Builds one level of the chain diagram: a header on top, and below it the connector beside a
 * column of description and given views. The structure is fixed in the constructor, and only the
 * description's text changes later, when translations arrive. Header and connector are created
 * from the level alone, so the caller supplies just the extra views.
 */
#include "features/chain/widget/chain_timeline.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "ui/texts.h"
#include "utils/error_presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

ChainTimeline::ChainTimeline(state::Container& container, ChainTimelineLevel level, std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent), _level(level) {
    setObjectName(QStringLiteral("chainTimeline.") + chainTimelineLevelName(level));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new ChainTimelineHeader(container, level, this);
    column->addWidget(_header);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The connector under the header's icon, on the leading side in either direction.
    row->addSpacing(10);
    _arrow = new ChainTimelineArrow(hasArrowHead(level), this);
    row->addWidget(_arrow);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(0, 8, 0, 8);
    body->setSpacing(8);
    // The main profile's level gets neither label nor observer, so _description stays null there
    // and the callback never meets a null label.
    if (level != ChainTimelineLevel::mainProfile) {
        _description = new QLabel(this);
        _description->setObjectName(QStringLiteral("description"));
        _description->setTextFormat(Qt::PlainText);
        _description->setWordWrap(true);
        _description->setProperty("role", QStringLiteral("hint"));
        body->addWidget(_description);
        state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
            // present() gives a pair for a level: the header shows the first part, the second goes
            // here.
            if (next.hasValue()) _description->setText(present(_level, textLookup(next.requireValue())).second);
        });
    }
    for (QWidget* child : children) {
        // The level becomes the parent and so deletes the views with itself. The pointers must not
        // be null.
        child->setParent(this);
        body->addWidget(child);
    }
    row->addLayout(body, 1);
    // The row takes the height the header leaves, which lets the connector grow with the body.
    column->addLayout(row, 1);
}

}  // namespace zarvo
