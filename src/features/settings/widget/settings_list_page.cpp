/*
 * Lays out a settings page as a title bar above a scrolling column and manages the rows in that
 * column. The rows have a layout of their own, `_rows`, nested in the body's layout above a
 * stretch, so rows can be appended and cleared without touching the stretch that holds them at the
 * top. The title and the back button get their texts from the translations observer, not while the
 * widgets are built.
 */
#include "features/settings/widget/settings_list_page.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "ui/texts.h"
#include "ui/widget/page_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zarvo {

SettingsListPage::SettingsListPage(state::Container& container, const QString& pageName, QString titleKey,
                                   std::function<void()> back, QWidget* parent)
    : QWidget(parent), _container(container), _titleKey(std::move(titleKey)) {
    auto* column = ui::setUpPage(this, pageName);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 0, 8, 8);
    if (back) {
        _back = ui::makeBackButton(this, std::move(back));
        bar->addWidget(_back);
    }
    _title = ui::makePageTitle(this);
    _title->setTextFormat(Qt::PlainText);
    bar->addWidget(_title, 1);
    column->addLayout(bar);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("settingsList"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _body = new QWidget(_scroll);
    _body->setObjectName(QStringLiteral("settingsBody"));
    auto* list = new QVBoxLayout(_body);
    list->setContentsMargins(8, 0, 8, 16);
    list->setSpacing(0);
    _rows = new QVBoxLayout();
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(4);
    list->addLayout(_rows);
    list->addStretch(1);
    _scroll->setWidget(_body);
    column->addWidget(_scroll, 1);

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        // While the translations have no value, the texts already shown are left as they are.
        if (!next.hasValue()) return;
        const Translations& t = *next.requireValue();
        _title->setText(ui::textAt(t, _titleKey));
        // A page built without `back` has no button, so `_back` stays null.
        if (_back) {
            _back->setToolTip(ui::textAt(t, u"pages.settings.title"));
            _back->setAccessibleName(_back->toolTip());
        }
    });
}

// Qt hides a widget when it gets a new parent, and a child added to a visible parent does not
// appear by itself, hence the explicit `show`.
QWidget* SettingsListPage::addRow(QWidget* row) {
    row->setParent(_body);
    _rows->addWidget(row);
    row->show();
    return row;
}

// `takeAt` only detaches the layout item; the widget would live on as a child of the body, so both
// are deleted. Deletion is immediate: pointers to old rows dangle afterwards, and a row must not
// trigger this from its own signal handler.
void SettingsListPage::clearRows() {
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

QList<QWidget*> SettingsListPage::rows() const {
    QList<QWidget*> out;
    for (int i = 0; i < _rows->count(); ++i)
        if (QWidget* w = _rows->itemAt(i)->widget()) out << w;
    return out;
}

}  // namespace zarvo
