#pragma once

// A test fixture over `OverlayWindow`: the window's dialog service, the top dialog as its type,
// and the named arguments of the input dialog.

#include "support/overlay_kit.h"
#include "ui/overlay/dialog_notifier.h"

#include <QTest>

#include <gtest/gtest.h>

namespace zarvo::test {

// The named arguments of the input dialog (g++ 12 warns on designated initializers that leave
// members out).
template <class T>
ui::SettingInputArgs<T> inputArgs(std::function<bool(const QString&)> validator,
                                  std::function<T(const QString&)> mapTo = {}, bool digitsOnly = false) {
    ui::SettingInputArgs<T> args;
    args.validator = std::move(validator);
    args.mapTo = std::move(mapTo);
    args.digitsOnly = digitsOnly;
    return args;
}

class DialogFixture : public ::testing::Test {
protected:
    template <class T>
    auto start(QCoro::Task<T> task) {
        return overlay.run(std::move(task));
    }

    ui::OverlayLayer* layer() const { return overlay.layer; }

    // The top dialog of the layer as a D (fails the test when it is not one).
    template <class D>
    D* top() {
        auto* panel = qobject_cast<D*>(overlay.layer->top());
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    template <class T>
    static bool settle(const std::shared_ptr<Outcome<T>>& out) {
        return waitUntil([&] { return out->done; });
    }

    OverlayWindow overlay;
    ui::DialogNotifier dialogs{*overlay.container};
};

}  // namespace zarvo::test
