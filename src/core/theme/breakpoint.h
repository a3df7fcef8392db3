#pragma once

#include "core/state/providers.h"

#include <QString>

#include <optional>

namespace zarvo {

// The window-size classes, narrowest first.
enum class Breakpoints { mobile, tablet, desktop };

QString breakpointsName(Breakpoints b);

// The class of a window of logical width `width`: below 600 mobile, below 840 tablet, otherwise
// (and for a width that is not a number) desktop.
Breakpoints breakpointOfWidth(double width);

// The class of a window and the width it was computed from.
struct Breakpoint {
    Breakpoints activeBreakpoint;
    double width;

    static Breakpoint ofWidth(double width) { return {breakpointOfWidth(width), width}; }
    bool isMobile() const { return activeBreakpoint == Breakpoints::mobile; }
    // "Breakpoint{name: mobile, width: 420.0}"
    QString toString() const;
};

// The class the app view measured after its last frame; none until the first one.
class ActiveBreakpointNotifier final : public state::Notifier<std::optional<Breakpoints>> {
public:
    std::optional<Breakpoints> build(state::Ref&) override { return std::nullopt; }
    // Publishes `b` only when it differs from the current class.
    void update(Breakpoints b);
};

extern const state::NotifierProvider<ActiveBreakpointNotifier> activeBreakpointNotifierProvider;
// None while the class is unknown, true for the mobile class, false otherwise.
extern const state::Provider<std::optional<bool>> isMobileBreakpointProvider;

}  // namespace zarvo
