/*
 * Sorts window widths into size classes and shares the current class as state. `update` feeds the
 * notifier, and the mobile provider derives its answer from it, staying empty until a first class
 * arrives.
 */
#include "core/theme/breakpoint.h"

#include <cmath>

namespace zarvo {

QString breakpointsName(Breakpoints b) {
    switch (b) {
    case Breakpoints::mobile: return QStringLiteral("mobile");
    case Breakpoints::tablet: return QStringLiteral("tablet");
    case Breakpoints::desktop: return QStringLiteral("desktop");
    }
    return QStringLiteral("desktop");
}

Breakpoints breakpointOfWidth(double width) {
    if (std::isnan(width)) return Breakpoints::desktop;
    // Upper bounds are exclusive: 599.9 is mobile, 600 is tablet and 840 is desktop.
    if (width < 600) return Breakpoints::mobile;
    if (width < 840) return Breakpoints::tablet;
    return Breakpoints::desktop;
}

QString Breakpoint::toString() const {
    QString w = QString::number(width, 'g', 16);
    // Whole numbers print without a fraction, so 420 becomes "420.0"; infinities, NaN and exponent
    // forms stay as they are.
    if (std::isfinite(width) && !w.contains(QLatin1Char('.')) && !w.contains(QLatin1Char('e'))) w += QStringLiteral(".0");
    return QStringLiteral("Breakpoint{name: ") + breakpointsName(activeBreakpoint) + QStringLiteral(", width: ") + w +
           QLatin1Char('}');
}

void ActiveBreakpointNotifier::update(Breakpoints b) {
    // Before the first measurement the state is empty and equals no class, so the first update is
    // published.
    if (state() == b) return;
    setState(b);
}

const state::NotifierProvider<ActiveBreakpointNotifier> activeBreakpointNotifierProvider(
    QStringLiteral("activeBreakpointNotifierProvider"), state::Lifetime::keepAlive);

const state::Provider<std::optional<bool>> isMobileBreakpointProvider(
    QStringLiteral("isMobileBreakpointProvider"), state::Lifetime::autoDispose, [](state::Ref& ref) -> std::optional<bool> {
        const auto active = ref.watch(activeBreakpointNotifierProvider);
        if (!active) return std::nullopt;
        return *active == Breakpoints::mobile;
    });

}  // namespace zarvo
