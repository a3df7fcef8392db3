#pragma once

// A table of network interfaces that tests change while the guard against other VPNs reads it from
// its worker thread.

#include "features/tolvane/guard/zarvo_vpn_guard.h"

#include <QHostAddress>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>

namespace zarvo::test {

class InterfaceTable {
public:
    // Interfaces given as (name, addresses).
    void set(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> rows) {
        QList<NetworkInterfaceEntry> entries;
        for (const auto& [name, addresses] : rows) {
            NetworkInterfaceEntry entry{QString::fromUtf8(name), {}};
            for (const char* address : addresses) entry.addresses.append(QHostAddress(QString::fromUtf8(address)));
            entries.append(entry);
        }
        const std::lock_guard lock(_mutex);
        _entries = entries;
    }
    int reads() const {
        const std::lock_guard lock(_mutex);
        return _reads;
    }
    // The guard's source over this table.
    static InterfaceSource sourceOf(const std::shared_ptr<InterfaceTable>& table) {
        return [table] {
            const std::lock_guard lock(table->_mutex);
            ++table->_reads;
            return table->_entries;
        };
    }

private:
    mutable std::mutex _mutex;
    QList<NetworkInterfaceEntry> _entries;
    int _reads = 0;
};

}  // namespace zarvo::test
