#pragma once

#include "core/localization/text_kind.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace zarvo {

// The dotted keys of the English tree with their kinds and parameter names; a key's id is its
// index. Every language's data is read against it.
class TextSchema {
public:
    explicit TextSchema(std::span<const TextKeyInfo> keys);

    // The schema of the generated tree (kTextKeys).
    static const TextSchema& tree();

    int size() const { return static_cast<int>(_keys.size()); }
    std::optional<int> find(QStringView key) const;
    const QString& key(int id) const { return _keys[id].key; }
    TextKind kind(int id) const { return _keys[id].kind; }
    const QStringList& parameterNames(int id) const { return _keys[id].params; }

private:
    struct Key {
        QString key;
        TextKind kind;
        QStringList params;
    };
    std::vector<Key> _keys;
    QHash<QString, int> _index;
};

}  // namespace zarvo
