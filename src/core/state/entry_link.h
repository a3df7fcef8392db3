#pragma once

#include "core/state/container.h"

#include <memory>
#include <stdexcept>

namespace zarvo::state {

// How the objects that an entry builds reach other entries afterwards, for what they must read or
// raise at the moment of use (a preference that changes, a signal). A builder makes one from its
// `Ref` and hands functions over it to the object, which never sees the container. The link is
// cut when the entry is rebuilt or disposed (at the latest with the container): reads through it
// then throw and `alive()` is false, so an object that outlives its entry never touches the
// container.
class EntryLink {
public:
    explicit EntryLink(Ref& ref) : _container(std::make_shared<Container*>(&ref.container())) {
        ref.onDispose([held = _container] { *held = nullptr; });
    }

    bool alive() const { return *_container != nullptr; }

    template <class P>
    auto read(const P& p) const -> decltype(auto) {
        return container().read(p);
    }
    template <class P>
    auto notifier(const P& p) const {
        return container().notifier(p);
    }

private:
    Container& container() const {
        if (!*_container) throw std::logic_error("read through the link of an entry that is gone");
        return **_container;
    }

    std::shared_ptr<Container*> _container;
};

}  // namespace zarvo::state
