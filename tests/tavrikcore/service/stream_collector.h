#pragma once

#include "tavrikcore/core_stream.h"

#include <memory>
#include <optional>
#include <vector>

namespace zarvo::test {

// Everything a stream of the core service delivered while the collector lives.
template <class T>
struct Collected {
    std::vector<T> values;
    std::optional<ErrorObject> error;
    bool done = false;
    state::Subscription subscription;  // declared last: closed first
};

template <class T>
std::unique_ptr<Collected<T>> collect(const CoreStream<T>& stream) {
    auto collected = std::make_unique<Collected<T>>();
    auto* into = collected.get();
    collected->subscription = stream.listen(StreamObserver<T>{
        [into](const T& value) { into->values.push_back(value); },
        [into](const ErrorObject& error) { into->error = error; },
        [into] { into->done = true; },
    });
    return collected;
}

}  // namespace zarvo::test
