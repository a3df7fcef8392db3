#pragma once

// What the tests of dialogs, sheets and notices share: a window with the overlay and notice layers
// registered in a container, and the outcome of an awaited task.

#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/container.h"
#include "support/test_env.h"
#include "ui/overlay/notice_layer.h"
#include "ui/overlay/overlay_layer.h"
#include "utils/uri_utils.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace zarvo::test {

// What an awaited task completed with, once it did.
template <class T>
struct Outcome {
    bool done = false;
    T value{};
};

template <class T>
QCoro::Task<> keepOutcome(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    out->value = co_await task;
    out->done = true;
}

inline QCoro::Task<> keepDone(QCoro::Task<> task, std::shared_ptr<Outcome<bool>> out) {
    co_await task;
    out->value = true;
    out->done = true;
}

// Records the addresses the app asks the desktop to open.
class RecordingUriPlatform final : public UriPlatform {
public:
    bool canLaunch(const QUrl&) override { return true; }
    bool launch(const QUrl& uri) override {
        launched << uri;
        return true;
    }
    QString shareFile(const QString&) override { return QStringLiteral("success"); }
    QList<QUrl> launched;
};

// A shown window of the given size with both layers, registered in `container` (whose preferences
// are a fresh store, its clock `scheduler` when one is given); the tasks started through `run` live
// as long as the fixture.
class OverlayWindow {
public:
    explicit OverlayWindow(QSize size = {900, 700}, std::vector<state::Override> overrides = {},
                           state::Scheduler* scheduler = nullptr) {
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(store));
        container = std::make_unique<state::Container>(std::move(overrides), scheduler);
        window.resize(size);
        layer = new ui::OverlayLayer(&window);
        notices = new ui::NoticeLayer(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        const auto key = container->read(ui::rootNavKeyProvider);
        key->layer = layer;
        key->notices = notices;
        key->goNamed = [this](const QString& name) { routes << name; };
        UriUtils::setPlatform(uris);
    }
    ~OverlayWindow() { UriUtils::setPlatform(nullptr); }

    template <class T>
    std::shared_ptr<Outcome<T>> run(QCoro::Task<T> task) {
        auto out = std::make_shared<Outcome<T>>();
        tasks.push_back(keepOutcome(std::move(task), out));
        return out;
    }
    std::shared_ptr<Outcome<bool>> run(QCoro::Task<> task) {
        auto out = std::make_shared<Outcome<bool>>();
        tasks.push_back(keepDone(std::move(task), out));
        return out;
    }

    TempHome home;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
    QWidget window;
    QPointer<ui::OverlayLayer> layer;
    QPointer<ui::NoticeLayer> notices;
    QStringList routes;
    std::shared_ptr<RecordingUriPlatform> uris = std::make_shared<RecordingUriPlatform>();
    std::vector<QCoro::Task<>> tasks;
};

}  // namespace zarvo::test
