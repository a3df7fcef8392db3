#pragma once

#include "core/state/one_shot.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <map>
#include <memory>

namespace zarvo {

// One holder at a time for each key: the others wait for their turn, in the order they asked.
//     auto waiting = turns.take(key);
//     co_await waiting;
//     KeyedTurns::Held held(turns, key);  // the next one's turn comes when this goes
// Main thread only.
class KeyedTurns {
    // A key is held while it is in the map; its list holds the turns waiting for it.
    using Waiting = std::map<QString, std::deque<state::OneShot<>>>;

public:
    // Completes once the key is the caller's, who then makes a `Held` for it at once.
    QCoro::Task<> take(QString key) {
        auto it = _waiting->find(key);
        if (it == _waiting->end()) {
            _waiting->emplace(std::move(key), std::deque<state::OneShot<>>{});
            co_return;
        }
        state::OneShot<> turn;
        it->second.push_back(turn);
        co_await turn;  // handed over by the holder before: the key stays held
    }

    // Gives the key to the next in line, or frees it, when it goes.
    class Held {
    public:
        Held(const KeyedTurns& turns, QString key) : _waiting(turns._waiting), _key(std::move(key)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() {
            auto it = _waiting->find(_key);
            if (it == _waiting->end()) return;
            if (it->second.empty()) {
                _waiting->erase(it);
                return;
            }
            state::OneShot<> next = it->second.front();
            it->second.pop_front();
            next.set();
        }

    private:
        std::shared_ptr<Waiting> _waiting;
        QString _key;
    };

private:
    std::shared_ptr<Waiting> _waiting = std::make_shared<Waiting>();
};

}  // namespace zarvo
