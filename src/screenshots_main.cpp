// Renders every route of the app offscreen into PNG files: wide and mobile sizes, light and dark,
// English and Persian (right to left). Run through scripts/screenshots.

#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/app/widget/app_view.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace zarvo;

namespace {

void settle(int ms = 40) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Example parameters for the routes that take some.
QString exampleLocation(const RouteDef& route) {
    return fillPath(route.path, {{QStringLiteral("id"), QStringLiteral("1")},
                                 {QStringLiteral("orderId"), QStringLiteral("1")},
                                 {QStringLiteral("ruleEnum"), QStringLiteral("domain")}});
}

struct Shot {
    AppLocale locale;
    AppThemeMode mode;
    QSize size;
    QString sizeName;
};

int render(const QString& outDir, const Shot& shot, bool introCompleted) {
    QTemporaryDir home;
    auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
    if (!store) return 0;
    (void)(*store)->set(QStringLiteral("intro_completed"), introCompleted);
    (void)(*store)->set(LocalePreferences::kKey, appLocaleName(shot.locale));
    (void)(*store)->set(ThemePreferences::kKey, appThemeModeName(shot.mode));
    state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path()))});
    while (!container.read(translationsProvider).hasValue()) settle(10);

    App::Options options;
    options.onResumed = [](state::Container&) {};
    App app(container, options);
    app.resize(shot.size);
    app.show();
    settle(80);
    const QString prefix = outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') +
                           appThemeModeName(shot.mode) + QLatin1Char('-') + shot.sizeName + QLatin1Char('-');
    int written = 0;
    auto save = [&](const QString& name) {
        settle();
        // No focus ring in the pictures.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(prefix + name + QStringLiteral(".png"))) ++written;
    };
    if (!introCompleted) {
        save(QStringLiteral("intro"));
        return written;
    }
    const RoutingConfig config = container.read(goRouterNotiferProvider)->config();
    for (const BranchDef& branch : config.branches)
        for (const RouteDef& route : branch.routes) {
            app.router()->go(exampleLocation(route));
            save(branch.name + QLatin1Char('.') + route.name);
        }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);
    ui::Animations::setEnabled(false);
    int written = 0;
    for (AppLocale locale : {AppLocale::en, AppLocale::fa})
        for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark})
            for (const auto& [size, name] : {std::pair{QSize(1100, 760), QStringLiteral("wide")},
                                             std::pair{QSize(420, 800), QStringLiteral("mobile")}}) {
                QGuiApplication::setLayoutDirection(Qt::LeftToRight);
                const Shot shot{locale, mode, size, name};
                written += render(outDir, shot, true);
                written += render(outDir, shot, false);
            }
    std::printf("%d pictures in %s\n", written, qPrintable(outDir));
    return written > 0 ? 0 : 1;
}
