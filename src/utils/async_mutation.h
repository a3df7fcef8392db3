#pragma once

#include "core/state/async_value.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <variant>

namespace zarvo {

// The state of one user-started asynchronous action.
class AsyncMutation {
public:
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct InProgress {
        bool operator==(const InProgress&) const = default;
    };
    struct Fail {
        state::AsyncError error;
        bool operator==(const Fail& o) const { return error == o.error; }
    };
    struct Success {
        bool operator==(const Success&) const = default;
    };

    AsyncMutation() = default;
    static AsyncMutation idle() { return AsyncMutation(Idle{}); }
    static AsyncMutation inProgress() { return AsyncMutation(InProgress{}); }
    static AsyncMutation fail(state::AsyncError e) { return AsyncMutation(Fail{std::move(e)}); }
    static AsyncMutation success() { return AsyncMutation(Success{}); }

    bool isIdle() const { return std::holds_alternative<Idle>(_v); }
    bool isInProgress() const { return std::holds_alternative<InProgress>(_v); }
    bool isSuccess() const { return std::holds_alternative<Success>(_v); }
    const Fail* failure() const { return std::get_if<Fail>(&_v); }

    bool operator==(const AsyncMutation&) const = default;
    // "AsyncMutation.idle()", "AsyncMutation.fail(error: …, stackTrace: …)", …
    QString toString() const;

private:
    template <class S>
    explicit AsyncMutation(S s) : _v(std::move(s)) {}
    std::variant<Idle, InProgress, Fail, Success> _v;
};

// A view's handle on one mutation: owned by the view (a child QObject), it follows the action set
// with `setFuture`, and after each change of state or callback calls the matching callback on the
// next turn of the event loop.
class MutationController : public QObject {
    Q_OBJECT
public:
    using OnSuccess = std::function<void()>;
    using OnFailure = std::function<void(const state::AsyncError&)>;

    explicit MutationController(QObject* owner, OnSuccess onSuccess = {}, OnFailure onFailure = {});

    const AsyncMutation& state() const { return _state; }
    void setFuture(QCoro::Task<void> action);
    void setOnFailure(OnFailure onFailure);
    void setOnSuccess(OnSuccess onSuccess);

signals:
    void stateChanged();

private:
    void setState(AsyncMutation s);
    void scheduleCallback();

    AsyncMutation _state;
    OnSuccess _onSuccess;
    OnFailure _onFailure;
    quint64 _generation = 0;
};

// The view hook: a controller owned by `owner`.
MutationController* useMutation(QObject* owner, MutationController::OnSuccess onSuccess = {},
                                MutationController::OnFailure onFailure = {});

}  // namespace zarvo
