#pragma once

// The layer of the window that holds dialogs and bottom sheets over the routed content, and the
// key through which the services find it.

#include "core/state/one_shot.h"
#include "core/state/providers.h"

#include <QHash>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zarvo::ui {

class NoticeLayer;
class OverlayPanel;

// Covers its parent (the app window) while at least one panel is open: a dimmed barrier under
// the stacked panels. A click on the barrier or Escape closes the top panel with no value. Hidden
// (and transparent to input) while nothing is open.
class OverlayLayer final : public QWidget {
    Q_OBJECT
public:
    explicit OverlayLayer(QWidget* window);
    ~OverlayLayer() override;

    // Shows `panel` on top of the stack (the layer takes ownership). The slot is filled with the
    // value the panel closes with, or with no value when it is dismissed, and always on a later
    // turn of the event loop than the call.
    state::OneShot<std::optional<QVariant>> push(OverlayPanel* panel);

    // The panels, bottom first.
    std::vector<OverlayPanel*> panels() const;
    OverlayPanel* top() const;

    // Closes the top panel with no value (as a barrier click or Escape does).
    void dismissTop();

signals:
    void panelsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry;
    void relayout();
    void hideEmpty();
    void finish(OverlayPanel* panel, std::optional<QVariant> value);
    std::vector<Entry> _entries;
};

// What the services need from the window: its overlay layer and notice layer, once they exist, and
// the way to a named route (the app view sets them when it is built; tests set their own).
struct RootNavKey {
    QPointer<OverlayLayer> layer;
    QPointer<NoticeLayer> notices;
    std::function<void(const QString& routeName)> goNamed;
    // The same with the route's path parameters.
    std::function<void(const QString& routeName, const QHash<QString, QString>& params)> goNamedWith;
};
extern const state::Provider<std::shared_ptr<RootNavKey>> rootNavKeyProvider;

// Shows `panel` on `layer` and completes with the value it closes with. With no layer, `panel` is
// deleted and the result is no value at once.
QCoro::Task<std::optional<QVariant>> showOnLayer(QPointer<OverlayLayer> layer, OverlayPanel* panel);

}  // namespace zarvo::ui
