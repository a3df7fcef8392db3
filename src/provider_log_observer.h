#pragma once

#include "core/state/container.h"

#include <functional>

namespace zarvo {

// Traces the life of every entry on the developer log channel (Qt's debug output), in debug
// builds only. Without a sink (release builds) it asks for no value texts, so none are made. Value
// texts are written with secrets masked (profiles' subscription addresses carry keys).
class ProviderLogObserver final : public state::ProviderObserver {
public:
    using Sink = std::function<void(const QString& line)>;
    // The default sink is qDebug(); release builds write nothing.
    explicit ProviderLogObserver(Sink sink = {});

    void didAddProvider(const state::ProviderBase& provider, const state::ValueText& value, state::Container&) override;
    void didUpdateProvider(const state::ProviderBase& provider, const state::ValueText& previous,
                           const state::ValueText& next, state::Container&) override;
    void didDisposeProvider(const state::ProviderBase& provider, state::Container&) override;

private:
    Sink _sink;
};

}  // namespace zarvo
