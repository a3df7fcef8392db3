#pragma once

// A list that never changes once made and whose copies share one block: copying a countries'
// state of tens of thousands of servers (every read of an entry copies its value) costs a
// reference count, not the servers.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace zarvo {

template <class T>
class SharedList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedList() = default;
    SharedList(std::vector<T> items) : _items(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
    // A block made elsewhere (freed where its owner chose), shared as it is.
    explicit SharedList(std::shared_ptr<const std::vector<T>> items) : _items(std::move(items)) {}

    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const T& operator[](std::size_t i) const { return list()[i]; }
    const T& front() const { return list().front(); }
    const T& back() const { return list().back(); }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }

    // A new list with `item` after the others (the copies made before keep theirs): for building
    // a short list piece by piece; a long one is made from a vector.
    void push_back(T item) {
        std::vector<T> more(begin(), end());
        more.push_back(std::move(item));
        _items = std::make_shared<const std::vector<T>>(std::move(more));
    }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        return a._items == b._items || std::ranges::equal(a.list(), b.list());
    }

private:
    const std::vector<T>& list() const {
        static const std::vector<T> none;
        return _items ? *_items : none;
    }

    std::shared_ptr<const std::vector<T>> _items;
};

}  // namespace zarvo
