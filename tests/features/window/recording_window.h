/*
 * Stands in for the real window with plain public fields: the setters change them, the getters
 * answer from them, and a test may read or assign them at any time. Calls such as show, move and
 * destroy also append a name to one ordered list, so a test compares that list to check both what
 * was asked and in which order. Changing the tray icon or the badge updates its field but leaves
 * no entry in the list.
 */
#pragma once

// A desktop window that records what the window logic asks of it, over displays of the test's
// choosing.

#include "features/window/model/window_manager.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace zarvo::test {

class RecordingWindow final : public WindowManager {
public:
    void prepare(const WindowShowOptions& o) override {
        prepared = o;
        calls << QStringLiteral("prepare");
    }
    void show() override {
        visible = true;
        calls << QStringLiteral("show");
    }
    void showMinimized() override {
        visible = true;
        calls << QStringLiteral("showMinimized");
    }
    void focus() override { calls << QStringLiteral("focus"); }
    void hide() override {
        visible = false;
        calls << QStringLiteral("hide");
    }
    // The two directions get different names, so the list alone tells which one was asked for.
    void setSkipTaskbar(bool skip) override { calls << (skip ? QStringLiteral("skipTaskbar") : QStringLiteral("showInTaskbar")); }
    bool isVisible() const override { return visible; }
    bool isMaximized() const override { return maximized; }
    void maximize() override {
        maximized = true;
        calls << QStringLiteral("maximize");
    }
    void move(QPointF p) override {
        position_ = p;
        calls << QStringLiteral("move");
    }
    QSizeF size() const override { return size_; }
    QPointF position() const override { return position_; }
    std::vector<DisplayArea> displays() const override { return screens; }
    bool trayAvailable() const override { return tray; }
    bool trayIconShown() const override { return iconShown; }
    void setTrayIconShown(bool shown) override { iconShown = shown; }
    void setBadge(const QString& text) override { badge = text; }
    void destroy() override { calls << QStringLiteral("destroy"); }
    // Matches whole entries: counting "show" does not include "showMinimized".
    qsizetype count(const char* call) const { return calls.count(QString::fromLatin1(call)); }

    QStringList calls;
    std::optional<WindowShowOptions> prepared;
    bool visible = false;
    bool maximized = false;
    bool tray = true;       // the desktop's tray
    bool iconShown = true;  // the app's icon in it
    // Neither prepare() nor maximize() changes this; a test that needs another size assigns it.
    QSizeF size_{868, 668};
    QPointF position_;
    QString badge;
    std::vector<DisplayArea> screens{{QPointF(0, 0), QSizeF(1920, 1080)}};
};

}  // namespace zarvo::test
