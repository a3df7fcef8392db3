#include "features/profile/widget/profile_sheets.h"

#include "ui/texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

AddProfileModal::AddProfileModal(std::optional<QString> url, const Translations& texts, QWidget* parent)
    : ui::BottomSheet(true, parent), _url(std::move(url)) {
    setObjectName(QStringLiteral("addProfileModal"));
    setHeader(ui::textAt(texts, u"pages.profiles.add", QStringLiteral("Add profile")),
              ui::textAt(texts, u"common.close", QStringLiteral("Close")));
    if (_url) {
        auto* link = new QLabel(*_url, this);
        link->setObjectName(QStringLiteral("addProfileUrl"));
        link->setTextFormat(Qt::PlainText);
        link->setWordWrap(true);
        link->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content()->addWidget(link);
    }
}

ProfilesModal::ProfilesModal(const Translations& texts, QWidget* parent) : ui::BottomSheet(true, parent) {
    setObjectName(QStringLiteral("profilesModal"));
    setHeader(ui::textAt(texts, u"pages.profiles.title", QStringLiteral("Profiles")),
              ui::textAt(texts, u"common.close", QStringLiteral("Close")));
}

}  // namespace zarvo
