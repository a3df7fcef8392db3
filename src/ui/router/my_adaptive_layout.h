#pragma once

#include "core/localization/translations.h"
#include "core/theme/app_theme.h"
#include "ui/theme/color_scheme.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QButtonGroup;
class QStackedWidget;

namespace zarvo::ui {

class PageStack;

// The frame around the routed branches: a navigation rail on wide windows, a bottom bar on the
// mobile class, and the current branch's pages. Arrow keys move the focus to the nearest control
// in their direction (vertical on the mobile class, horizontal otherwise); at the edge of a page
// the focus moves to the navigation, and from there back to the current branch.
class MyAdaptiveLayout : public QWidget {
    Q_OBJECT
public:
    explicit MyAdaptiveLayout(QWidget* parent = nullptr);
    ~MyAdaptiveLayout() override;

    // The branches by name, their stacks, and which one shows.
    void setBranches(const QStringList& names, const std::vector<PageStack*>& stacks, int current, bool isMobile,
                     bool hasAnyProfile);
    void setCurrentBranch(int index);
    int currentBranch() const { return _current; }
    bool isMobile() const { return _isMobile; }
    bool hasAnyProfile() const { return _hasAnyProfile; }
    void retranslate(const Translations& texts);
    void setScheme(const ColorScheme& scheme);
    // The layout's own focus scope (the navigation).
    QWidget* ownScope() const { return _navigation; }
    QWidget* branchScope(int index) const;

signals:
    void branchRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildNavigation();
    void fitRailToLabels();
    bool handleArrow(int key);

    QWidget* _navigation = nullptr;
    QBoxLayout* _navigationLayout = nullptr;
    QButtonGroup* _buttons = nullptr;
    QStackedWidget* _branches = nullptr;
    QBoxLayout* _frame = nullptr;
    QStringList _names;
    int _current = 0;
    bool _isMobile = false;
    bool _hasAnyProfile = false;
    bool _filtering = false;
    std::shared_ptr<const Translations> _texts;
    ColorScheme _scheme = ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), false);
    const Translations* _lastTexts = nullptr;
};

// The nearest focusable control inside `scope` from `from` in the direction of `key` (an arrow
// key), or none.
QWidget* nearestInDirection(QWidget* scope, QWidget* from, int key);

}  // namespace zarvo::ui
