#include "features/profile/notifier/profile_stream_providers.h"

#include "core/logger/logger.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/data/profile_mapping.h"

#include <memory>

namespace zarvo {

namespace {

state::AsyncError streamError(const QString& message) {
    return state::AsyncError::fromException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
}

// Keeps a data-source subscription for as long as the entry's build lives.
void holdUntilDisposed(state::Ref& ref, state::Subscription subscription) {
    auto held = std::make_shared<state::Subscription>(std::move(subscription));
    ref.onDispose([held] { held->close(); });
}

}  // namespace

const state::StreamProvider<std::optional<ProfileEntity>> activeProfileProvider(
    QStringLiteral("activeProfileProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref, state::StreamSink<std::optional<ProfileEntity>> sink) {
        log::Logger(QStringLiteral("ActiveProfile"), log::Category::application).debug(QStringLiteral("watching active profile"));
        auto dataSource = ref.watch(profileDataSourceProvider);
        holdUntilDisposed(ref, dataSource->watchActiveProfile([sink](const auto& row) {
            if (!row) {
                sink.addError(streamError(row.error().toString()));
            } else if (!*row) {
                sink.add(std::nullopt);
            } else if (auto entity = toEntity(**row)) {
                sink.add(std::move(*entity));
            } else {
                sink.addError(streamError(entity.error()));
            }
        }));
    });

const state::StreamProvider<bool> hasAnyProfileProvider(
    QStringLiteral("hasAnyProfileProvider"), state::Lifetime::keepAlive, [](state::Ref& ref, state::StreamSink<bool> sink) {
        auto dataSource = ref.watch(profileDataSourceProvider);
        auto last = std::make_shared<std::optional<bool>>();
        holdUntilDisposed(ref, dataSource->watchProfilesCount([sink, last](const auto& count) {
            if (!count) {
                last->reset();
                sink.addError(streamError(count.error().toString()));
                return;
            }
            const bool any = *count > 0;
            if (*last == any) return;
            *last = any;
            sink.add(any);
        }));
    });

}  // namespace zarvo
