#pragma once

#include "core/state/container.h"
#include "features/profile/model/profile_entity.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFrame>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace zarvo {

class Translations;

// The active profile as the home page shows it: an outlined card with, for a remote profile, the
// update button at the start side, then the name (two lines at most) with a drop-down arrow and,
// with subscription figures, the traffic bar and the traffic and remaining-time line. Tapping the
// content shows every profile: the profiles sheet on the mobile size class, the "profiles" route
// otherwise.
class MainProfileTile final : public QFrame {
    Q_OBJECT
public:
    struct Options {
        // Goes to the profiles route (wide windows).
        std::function<void()> goProfiles;
        // The moment the remaining days are counted from (the current time when unset).
        std::function<QDateTime()> now;
    };

    MainProfileTile(state::Container& container, ProfileEntity profile, Options options, QWidget* parent = nullptr);

    // Shows a new record of the same profile.
    void setProfile(ProfileEntity profile);
    const ProfileEntity& profile() const { return _profile; }

    // The update button (remote profiles only; null otherwise).
    QToolButton* updateButton() const { return _update; }
    // The content area: the name and the figures, one button for screen readers.
    QAbstractButton* content() const { return _content; }
    // The traffic and remaining texts (empty without figures).
    QString trafficText() const;
    QString remainingText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void updateTapped();
    void contentTapped();

    state::Container& _container;
    ProfileEntity _profile;
    Options _options;
    std::shared_ptr<const Translations> _texts;
    QToolButton* _update = nullptr;
    QWidget* _divider = nullptr;
    QAbstractButton* _content = nullptr;
    class TwoLineName* _name = nullptr;
    QLabel* _arrow = nullptr;
    class TrafficBar* _bar = nullptr;
    QWidget* _figures = nullptr;
    QLabel* _traffic = nullptr;
    QLabel* _remaining = nullptr;
};

}  // namespace zarvo
