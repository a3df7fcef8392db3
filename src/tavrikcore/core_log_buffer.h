#pragma once

#include "core/state/value_stream.h"

#include "v2/tcore/core.pb.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace zarvo {

// The core's log messages, oldest first.
using CoreLogList = std::deque<tcore::LogMessage>;
// What the logs stream carries: the buffer itself, not a copy, so a listener that looks at the
// last list it was given sees later changes too (a clear, for one).
using CoreLogView = std::shared_ptr<const CoreLogList>;

// The newest core log messages, published on a stream that replays the latest list (the empty
// one until the first message).
class CoreLogBuffer {
public:
    static constexpr std::size_t kLimit = 300;

    // The empty buffer is published from the start, so that a listener learns that nothing has
    // been logged yet.
    CoreLogBuffer() { _stream.add(_messages); }

    // Appends the message, drops the oldest beyond the limit and publishes the buffer.
    void add(tcore::LogMessage message) {
        _messages->push_back(std::move(message));
        while (_messages->size() > kLimit) _messages->pop_front();
        _stream.add(_messages);
    }
    // Empties the buffer in place; publishes nothing.
    void clear() { _messages->clear(); }

    CoreLogView messages() const { return _messages; }
    state::ValueStream<CoreLogView>& stream() { return _stream; }

private:
    std::shared_ptr<CoreLogList> _messages = std::make_shared<CoreLogList>();
    state::ValueStream<CoreLogView> _stream;
};

}  // namespace zarvo
