#pragma once

#include "features/profile/model/profile_failure.h"

#include <QString>

#include <variant>

namespace zarvo {

// The completion marker of a profile action.
struct ProfileActionDone {
    bool operator==(const ProfileActionDone&) const = default;
    QString toString() const { return QStringLiteral("ProfileActionDone()"); }
};

// The state of a user-started profile action: nothing run yet, running, done, or ended with its
// failure. Written as the asynchronous value it stands for ("AsyncLoading<ProfileActionDone?>()"
// and the like) in log lines.
class ProfileActionState {
public:
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Running {
        bool operator==(const Running&) const = default;
    };
    struct Failed {
        ProfileFailure failure;
        bool operator==(const Failed&) const = default;
    };

    ProfileActionState() = default;
    static ProfileActionState idle() { return ProfileActionState(Idle{}); }
    static ProfileActionState loading() { return ProfileActionState(Running{}); }
    static ProfileActionState done() { return ProfileActionState(ProfileActionDone{}); }
    static ProfileActionState failed(ProfileFailure failure) { return ProfileActionState(Failed{std::move(failure)}); }

    bool isLoading() const { return std::holds_alternative<Running>(_value); }
    bool isDone() const { return std::holds_alternative<ProfileActionDone>(_value); }
    const ProfileFailure* failure() const {
        const auto* failed = std::get_if<Failed>(&_value);
        return failed ? &failed->failure : nullptr;
    }

    QString toString() const;
    bool operator==(const ProfileActionState&) const = default;

private:
    using Variant = std::variant<Idle, Running, ProfileActionDone, Failed>;
    explicit ProfileActionState(Variant value) : _value(std::move(value)) {}
    Variant _value;
};

}  // namespace zarvo
