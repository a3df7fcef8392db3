#include "features/profile/notifier/profile_action_state.h"

namespace zarvo {

QString ProfileActionState::toString() const {
    if (isLoading()) return QStringLiteral("AsyncLoading<ProfileActionDone?>()");
    if (const auto* f = failure())
        return QStringLiteral("AsyncError<ProfileActionDone?>(error: ") + f->toString() + QStringLiteral(", stackTrace: )");
    const QString value = isDone() ? ProfileActionDone().toString() : QStringLiteral("null");
    return QStringLiteral("AsyncData<ProfileActionDone?>(value: ") + value + QLatin1Char(')');
}

}  // namespace zarvo
