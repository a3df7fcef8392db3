// Every style role that the code sets by name has a rule in the generated style sheet, in both
// themes: a role without one styles nothing.

#include "core/theme/app_theme.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/theme.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QMap>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

// The roles given by name in setProperty("role", …) anywhere in the sources, with where each is set.
QMap<QString, QString> rolesSetInCode() {
    static const QRegularExpression set(QStringLiteral(R"re(setProperty\(\s*"role"\s*,\s*(?:QStringLiteral\()?\s*"([A-Za-z0-9_]+)")re"));
    QMap<QString, QString> roles;
    QDirIterator files(QStringLiteral(ZARVO_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto found = set.globalMatch(text); found.hasNext();) roles.insert(found.next().captured(1), file.fileName());
    }
    return roles;
}

TEST(StyleRolesTest, EveryRoleSetInCodeHasARuleInTheStyleSheet) {
    const auto roles = rolesSetInCode();
    ASSERT_GT(roles.size(), 10) << "the sources were not found at " ZARVO_SOURCE_DIR;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const QString sheet = styleSheet(ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark), QString());
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
            EXPECT_TRUE(sheet.contains(QStringLiteral("[role=\"%1\"]").arg(role.key())))
                << "no rule for the role \"" << role.key().toStdString() << "\" set in " << role.value().toStdString();
    }
}

}  // namespace
}  // namespace zarvo::ui
