#pragma once

#include "core/router/route_table.h"
#include "core/state/container.h"
#include "core/theme/app_theme.h"
#include "core/theme/breakpoint.h"
#include "ui/theme/color_scheme.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace zarvo {

class GoRouterNotifer;
class Translations;
namespace ui {
class NoticeLayer;
class OverlayLayer;
class Router;
}

// The root view: the router in the adaptive frame, the theme and language of the preferences,
// the window-size class published after each frame that changes it, and the core set-up run again
// whenever the application returns to the foreground.
class App : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // What runs when the application returns to the foreground (the core set-up, by default).
        std::function<void(state::Container&)> onResumed;
        // The location the router starts at.
        QString initialLocation = QStringLiteral("/");
        // Whether the update feed is read and its alert shown (the start-up's app view does).
        bool updateAlert = false;
    };

    explicit App(state::Container& container, QWidget* parent = nullptr);
    App(state::Container& container, Options options, QWidget* parent = nullptr);
    ~App() override;

    ui::Router* router() const { return _router; }
    ui::OverlayLayer* overlayLayer() const { return _overlay; }
    ui::NoticeLayer* noticeLayer() const { return _notices; }
    const ui::ColorScheme& scheme() const { return _scheme; }
    const AppTheme& theme() const { return _theme; }
    ConnectionButtonTheme connectionButtonTheme() const { return {}; }
    // The application's lifecycle state changed (Qt's signal, or a test).
    void applicationStateChanged(Qt::ApplicationState state);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void attachDesktopWindow();
    void followForeground();
    QWidget* makePage(ui::Router& router, const RouteDef& route, const QHash<QString, QString>& params, int depth);
    void applyTheme(bool animate);
    void setScheme(const ui::ColorScheme& scheme);
    void retranslate();
    void measure();

    state::Container& _container;
    Options _options;
    std::shared_ptr<GoRouterNotifer> _routerState;
    ui::Router* _router = nullptr;
    ui::OverlayLayer* _overlay = nullptr;
    ui::NoticeLayer* _notices = nullptr;
    std::shared_ptr<const Translations> _texts;
    AppTheme _theme;
    ui::ColorScheme _scheme;
    bool _hasScheme = false;
    QPointer<QVariantAnimation> _themeAnimation;
    std::optional<Breakpoints> _measured;
    std::optional<Qt::ApplicationState> _appState;
    bool _foreground = false;
    // The application's palette before this view set its own (given back when it goes).
    std::optional<QPalette> _applicationPalette;
};

// The core set-up run on resume: a failure shows in an error toast.
void setUpCoreOnResume(state::Container& container);

}  // namespace zarvo
