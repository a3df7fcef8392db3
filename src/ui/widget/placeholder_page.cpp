/*
 * Lays out a page as one column: a header row with an optional back button and the title, then a
 * nested column of tiles, then a stretch that keeps them at the top. The constructor leaves the
 * tile column empty; `setLinks` fills it and may be called again, each call replacing the earlier
 * tiles.
 */
#include "ui/widget/placeholder_page.h"

#include "ui/theme/icons.h"
#include "ui/widget/keyboard_focus_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace zarvo::ui {

PlaceholderPage::PlaceholderPage(const QString& pageName, const QString& title, std::function<void()> back, QWidget* parent)
    : QWidget(parent) {
    setObjectName(pageName);
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    // With no action there is no button, and `_back` stays null.
    if (back) {
        _back = new QToolButton(this);
        _back->setObjectName(QStringLiteral("back"));
        markKeyboardFocus(_back);
        _back->setAutoRaise(true);
        _back->setIconSize(QSize(24, 24));
        _back->setFocusPolicy(Qt::StrongFocus);
        setLiveIcon(_back, {QStringLiteral("arrow_back"), QStringLiteral("arrow_forward")});
        connect(_back, &QToolButton::clicked, this, [back] { back(); });
        header->addWidget(_back);
    }
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setProperty("role", QStringLiteral("title"));
    // Plain text shows a title containing markup as it is written.
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    // The title takes the spare width, which keeps the button at the row's start.
    header->addWidget(_title, 1);
    column->addLayout(header);
    _links = new QVBoxLayout();
    _links->setSpacing(8);
    column->addLayout(_links);
    column->addStretch(1);
}

void PlaceholderPage::setTitle(const QString& title) { _title->setText(title); }
QString PlaceholderPage::title() const { return _title->text(); }

void PlaceholderPage::setLinks(const std::vector<Link>& links) {
    // `takeAt` hands over the layout item, which does not own its widget, so both are deleted; it
    // returns null once the layout is empty.
    while (auto* item = _links->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Link& link : links) {
        auto* tile = new QPushButton(link.title, this);
        tile->setObjectName(link.objectName);
        tile->setProperty("role", QStringLiteral("tile"));
        tile->setFocusPolicy(Qt::StrongFocus);
        tile->setMinimumHeight(48);
        // The tile keeps its own copy of `open`, so `links` may go after this call; `open` must
        // not be empty.
        connect(tile, &QPushButton::clicked, this, [open = link.open] { open(); });
        _links->addWidget(tile);
    }
}

}  // namespace zarvo::ui
