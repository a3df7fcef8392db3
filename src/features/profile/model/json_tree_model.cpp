/*
 * Presents a JSON document as an editable tree of rows for Qt views. A document arrives as a
 * parsed value or, through Builder, straight from text, and becomes a tree of Node objects that
 * model indexes point into. Edits come in through setData() and applyChoice(), change the nodes
 * between Qt's begin and end calls, and finish with documentEdited; document() turns the nodes
 * back into JSON. Paths tie the parts together: the dotted path of a row selects its menu,
 * snippets and allowed values. Expansion and search highlights are kept here as well, but changing
 * them is no edit of the document.
 */
#include "features/profile/model/json_tree_model.h"

#include "features/profile/model/json_editor_tables.h"
#include "features/profile/model/json_text_form.h"
#include "utils/json_depth.h"

#include <functional>
#include <unordered_map>

namespace zarvo::json_editor {

// One row of the tree. A parent owns its children through unique_ptr, so a node keeps its address
// while the vector around it grows or shifts, and model indexes can carry that address until the
// node itself is removed.
struct JsonTreeModel::Node {
    Node* parent = nullptr;
    // Must equal the node's position in parent->children, since indexes are made from it; adopt()
    // and renumber() keep it so.
    int row = 0;
    QString key;  // the entry's key in an object ("config" for the root row)
    NodeKind kind = NodeKind::scalar;
    // Stays null for objects and arrays, whose content is in `children`.
    Json scalar;  // the value of a scalar
    bool expanded = false;
    bool fresh = false;  // added by the options menu and not named yet
    std::vector<std::unique_ptr<Node>> children;

    // Copies the value recursively, one node per entry or element. Array elements get an empty
    // key, because their label comes from the row number.
    static std::unique_ptr<Node> from(const Json& value, QString key = {}) {
        auto node = std::make_unique<Node>();
        node->key = std::move(key);
        if (value.is_object()) {
            node->kind = NodeKind::object;
            node->children.reserve(value.size());
            for (const auto& [k, v] : value.items()) node->adopt(from(v, QString::fromStdString(k)));
        } else if (value.is_array()) {
            node->kind = NodeKind::array;
            node->children.reserve(value.size());
            for (const auto& v : value) node->adopt(from(v));
        } else {
            node->scalar = value;
        }
        return node;
    }
    // Sends no model signals, so it is only for trees that no view sees yet or for use inside a
    // model reset; insertChild() is the way to add to a live tree.
    void adopt(std::unique_ptr<Node> child) {
        child->parent = this;
        child->row = int(children.size());
        children.push_back(std::move(child));
    }
    // `from` is the first position that shifted; the rows before it are still right.
    void renumber(int from) {
        for (int i = from; i < int(children.size()); ++i) children[std::size_t(i)]->row = i;
    }
    // Object entries are written in row order. Should two children have the same key, the result
    // has one entry, at the place of the first and with the value of the last.
    Json toJson() const {
        if (kind == NodeKind::object) {
            Json out = Json::object();
            for (const auto& c : children) out[c->key.toStdString()] = c->toJson();
            return out;
        }
        if (kind == NodeKind::array) {
            Json out = Json::array();
            for (const auto& c : children) out.push_back(c->toJson());
            return out;
        }
        return scalar;
    }
    bool isArrayElement() const { return parent && parent->kind == NodeKind::array; }
    // The key of the row as shown: the key, or the element's index.
    QString label() const { return isArrayElement() ? QString::number(row) : key; }
    const Node* child(const QString& name) const {
        if (kind != NodeKind::object) return nullptr;
        for (const auto& c : children)
            if (c->key == name) return c.get();
        return nullptr;
    }
};

namespace {

const QString kOutbounds = QStringLiteral("config.outbounds");
const QString kEndpoints = QStringLiteral("config.endpoints");

// The plain text form of a node ("{type: vless, tag: a}"), stopped once it holds `limit` characters.
void writePrefix(const auto* node, QString& out, int limit) {
    // The limit is tested between pieces, not within them, so the text can run past it and its
    // brackets may stay unclosed. A caller that needs an exact length has to cut the result.
    if (out.size() >= limit) return;
    if (node->kind == NodeKind::scalar) {
        out += scalarText(node->scalar);
        return;
    }
    const bool object = node->kind == NodeKind::object;
    out += object ? QLatin1Char('{') : QLatin1Char('[');
    bool first = true;
    for (const auto& c : node->children) {
        if (out.size() >= limit) return;
        if (!first) out += QStringLiteral(", ");
        first = false;
        if (object) out += c->key + QStringLiteral(": ");
        writePrefix(c.get(), out, limit);
    }
    out += object ? QLatin1Char('}') : QLatin1Char(']');
}

}  // namespace

// The third field of an item is the id that applyChoice() understands, so the two functions must
// change together. A scalar gets just a divider and "Delete"; the config row gets no insert items
// and can't be deleted.
std::vector<MenuEntry> optionsMenu(NodeKind kind, const QString& dottedPath) {
    using T = MenuEntry::Type;
    std::vector<MenuEntry> menu;
    const bool root = dottedPath == u"config";
    // The path alone isn't enough: an outbound inside the list has the path "config.outbounds"
    // too, as indexes are left out, but its kind is object.
    const bool listOfOutbounds = kind == NodeKind::array && (dottedPath == kOutbounds || dottedPath == kEndpoints);
    if (kind != NodeKind::scalar && !root) {
        menu.push_back({T::heading, kind == NodeKind::object ? QStringLiteral("Insert") : QStringLiteral("Append"), {}});
        if (listOfOutbounds) {
            for (const QString& name : templateNames()) menu.push_back({T::item, name, name});
            menu.push_back({T::divider, {}, {}});
        }
        if (kind == NodeKind::object) {
            // Each group adds a divider, also when its path is not this row's, so the number of
            // dividers depends on the number of groups and not on the items shown.
            for (const QString& group : snippetGroups()) {
                if (group == dottedPath)
                    for (const QString& name : snippetNames(group))
                        menu.push_back({T::item, name, group + QStringLiteral("___") + name});
                menu.push_back({T::divider, {}, {}});
            }
        }
        // The two lists of outbounds and endpoints offer templates only, as their elements are
        // whole configurations.
        if (!listOfOutbounds) {
            menu.push_back({T::item, QStringLiteral("String"), QStringLiteral("string")});
            menu.push_back({T::item, QStringLiteral("Number"), QStringLiteral("num")});
            menu.push_back({T::item, QStringLiteral("Boolean"), QStringLiteral("bool")});
            menu.push_back({T::item, QStringLiteral("object"), QStringLiteral("map")});
            menu.push_back({T::item, QStringLiteral("List"), QStringLiteral("list")});
        }
    }
    menu.push_back({T::divider, {}, {}});
    if (!root && !listOfOutbounds) menu.push_back({T::item, QStringLiteral("Delete"), QStringLiteral("delete")});
    return menu;
}

JsonTreeModel::JsonTreeModel(const Json& document, QObject* parent)
    : JsonTreeModel(Node::from(document, QStringLiteral("config")), parent) {}

// The document hangs as the single child of a hidden node, which stands for Qt's invalid index.
// That makes "config" an ordinary row 0 with a parent, and `_root->children.front()` valid
// throughout. The key is set here because a tree from Builder has none at its top.
JsonTreeModel::JsonTreeModel(std::unique_ptr<Node> document, QObject* parent)
    : QAbstractItemModel(parent), _root(std::make_unique<Node>()) {
    _root->kind = NodeKind::object;
    document->key = QStringLiteral("config");
    _root->adopt(std::move(document));
}

// Builds the rows from the parser's events.
class JsonTreeModel::Builder final : public nlohmann::json_sax<Json> {
public:
    // Owns the whole tree, as containers are placed when they open; it stays null until the first
    // value arrives.
    std::unique_ptr<Node> result;

    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override { return scalar(Json(std::move(v))); }
    // Returning false ends the parse, here and in parse_error(), and fromText() then gives null.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(NodeKind::object); }
    bool key(string_t& k) override {
        // Keys repeat in every outbound: one shared text per distinct key.
        auto found = _keys.find(k);
        if (found == _keys.end()) found = _keys.emplace(k, QString::fromStdString(k)).first;
        _key = found->second;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(NodeKind::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // With no container open the node is the document itself; otherwise it goes to the innermost
    // open one.
    bool place(std::unique_ptr<Node> node) {
        Node* raw = node.get();
        if (_open.empty()) result = std::move(node);
        else _open.back()->adopt(std::move(node));
        return raw != nullptr;
    }
    // Only entries of an object take the pending key. It can't be stale there, since the parser
    // reports a key before each value of an object.
    std::unique_ptr<Node> make(NodeKind kind) {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        if (!_open.empty() && _open.back()->kind == NodeKind::object) node->key = _key;
        return node;
    }
    bool scalar(Json value) {
        auto node = make(NodeKind::scalar);
        node->scalar = std::move(value);
        return place(std::move(node));
    }
    // Placing the node hands over its ownership, so the plain pointer is taken first; children
    // that follow are adopted through it.
    bool open(NodeKind kind) {
        auto node = make(kind);
        Node* raw = node.get();
        place(std::move(node));
        _open.push_back(raw);
        return true;
    }
    bool close() {
        _open.pop_back();
        return true;
    }

    // The containers begun and not yet ended, outermost first. The pointers don't own; the nodes
    // belong to the tree under `result`.
    std::vector<Node*> _open;
    QString _key;
    std::unordered_map<std::string, QString> _keys;
};

// Gives null for text that nests too deep or doesn't parse. Depth is tested before anything is
// built, because toJson() and the destruction of nodes recurse once per level. The rows are built
// during the parse, without a Json document in between.
std::unique_ptr<JsonTreeModel> JsonTreeModel::fromText(const QString& text, QObject* parent) {
    const std::string utf8 = text.toStdString();
    if (jsonNestsDeeperThan(utf8)) return nullptr;
    Builder builder;
    if (!Json::sax_parse(utf8, &builder) || !builder.result) return nullptr;
    return std::unique_ptr<JsonTreeModel>(new JsonTreeModel(std::move(builder.result), parent));
}

// Defined here because destroying the nodes needs the complete Node type.
JsonTreeModel::~JsonTreeModel() = default;

// Replaces the content but keeps rows expanded where the new document has a container at the same
// path. Elements of a list are matched by index, so their state follows the position and not the
// content.
void JsonTreeModel::setDocument(const Json& document) {
    QSet<QString> expanded;
    // Has to run before the reset, which destroys the nodes these indexes point to. Joining with a
    // control character keeps a key that contains a dot, "a.b", apart from "b" inside "a".
    for (const QModelIndex& row : expandedRows()) expanded.insert(keyPath(row).join(QLatin1Char('\x1f')));
    beginResetModel();
    _root->children.clear();
    _root->adopt(Node::from(document, QStringLiteral("config")));
    endResetModel();
    std::function<void(Node*)> restore = [&](Node* node) {
        if (node->kind == NodeKind::scalar) return;
        node->expanded = expanded.contains(keyPath(indexOf(node)).join(QLatin1Char('\x1f')));
        // Going below a collapsed row is pointless: expandedRows() lists a row only if all rows
        // above it are expanded.
        if (node->expanded)
            for (auto& c : node->children) restore(c.get());
    };
    restore(_root->children.front().get());
}

Json JsonTreeModel::document() const { return _root->children.front()->toJson(); }

// An invalid index gives the hidden node and not null, so methods that change a row must test
// isValid() themselves.
JsonTreeModel::Node* JsonTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : _root.get();
}

// The counterpart of nodeOf(): the hidden node becomes the invalid index, which is what Qt expects
// as the parent of a top row.
QModelIndex JsonTreeModel::indexOf(const Node* node, int column) const {
    if (!node || node == _root.get()) return {};
    return createIndex(node->row, column, const_cast<Node*>(node));
}

QModelIndex JsonTreeModel::rootIndex(int column) const { return indexOf(_root->children.front().get(), column); }

// Reverses keyPath(): config, outbounds, 0, type leads to the type of the first outbound. An index
// out of range, an unknown key or a step below a scalar gives an invalid index.
QModelIndex JsonTreeModel::indexAt(const QStringList& path, int column) const {
    if (path.isEmpty() || path.front() != u"config") return {};
    const Node* node = _root->children.front().get();
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (node->kind == NodeKind::array) {
            bool ok = false;
            const int row = path[i].toInt(&ok);
            if (!ok || row < 0 || row >= int(node->children.size())) return {};
            node = node->children[std::size_t(row)].get();
        } else {
            node = node->child(path[i]);
            if (!node) return {};
        }
    }
    return indexOf(node, column);
}

QStringList JsonTreeModel::keyPath(const QModelIndex& index) const {
    QStringList path;
    for (const Node* node = nodeOf(index); node && node != _root.get(); node = node->parent) path.prepend(node->label());
    return path;
}

// Leaves out list indexes, unlike keyPath(): the tls object of the third outbound is
// "config.outbounds.tls" here, and config, outbounds, 2, tls there. The menus and tables rely on
// this form.
QString JsonTreeModel::dottedPath(const QModelIndex& index) const {
    QStringList keys;
    for (const Node* node = nodeOf(index); node && node != _root.get(); node = node->parent)
        if (!node->isArrayElement()) keys.prepend(node->key);
    return keys.join(QLatin1Char('.'));
}

NodeKind JsonTreeModel::kind(const QModelIndex& index) const { return nodeOf(index)->kind; }
Json JsonTreeModel::valueAt(const QModelIndex& index) const { return nodeOf(index)->toJson(); }

void JsonTreeModel::setExpanded(const QModelIndex& index, bool expanded) {
    Node* node = nodeOf(index);
    if (!index.isValid() || node->expanded == expanded) return;
    node->expanded = expanded;
    // The value cell shows a summary only while an object is collapsed, so its text changes with
    // the state.
    const QModelIndex value = indexOf(node, valueColumn);
    emit dataChanged(value, value, {Qt::DisplayRole});
}

bool JsonTreeModel::isExpanded(const QModelIndex& index) const { return index.isValid() && nodeOf(index)->expanded; }

void JsonTreeModel::setAllExpanded(bool expanded) {
    std::function<void(Node*)> mark = [&](Node* node) {
        if (node->kind == NodeKind::scalar) return;
        node->expanded = expanded;
        for (auto& c : node->children) mark(c.get());
    };
    mark(_root->children.front().get());
    emit dataChanged(rootIndex(valueColumn), rootIndex(valueColumn), {Qt::DisplayRole});
}

// Parents come before their children, so the rows can be expanded in the order given. Rows below a
// collapsed one are left out, though their own flags are kept.
QModelIndexList JsonTreeModel::expandedRows() const {
    QModelIndexList rows;
    std::function<void(const Node*)> walk = [&](const Node* node) {
        if (node->kind == NodeKind::scalar || !node->expanded) return;
        rows.append(indexOf(node));
        for (const auto& c : node->children) walk(c.get());
    };
    walk(_root->children.front().get());
    return rows;
}

// `row` may run from 0 to the number of children, the latter meaning the end. Renumbering starts
// at `row` itself, so it numbers the new child as well as those it pushed down, and must be done
// before endInsertRows() lets views read again.
void JsonTreeModel::insertChild(Node* parent, int row, std::unique_ptr<Node> child) {
    beginInsertRows(indexOf(parent), row, row);
    child->parent = parent;
    parent->children.insert(parent->children.begin() + row, std::move(child));
    parent->renumber(row);
    endInsertRows();
}

// Destroys the child with all below it, so pointers and indexes into that subtree must not be used
// afterwards. In a list the later labels shift: removing element 1 of four turns 2 and 3 into 1
// and 2, and key cells 1 to 2 are reported as changed.
void JsonTreeModel::removeChild(Node* parent, int row) {
    beginRemoveRows(indexOf(parent), row, row);
    parent->children.erase(parent->children.begin() + row);
    parent->renumber(row);
    endRemoveRows();
    // The index labels of the elements after it changed.
    if (parent->kind == NodeKind::array && row < int(parent->children.size()))
        emit dataChanged(index(row, keyColumn, indexOf(parent)), index(int(parent->children.size()) - 1, keyColumn, indexOf(parent)));
}

void JsonTreeModel::edited(const Node* node, int column) {
    const QModelIndex cell = indexOf(node, column);
    emit dataChanged(cell, cell);
    emit documentEdited();
}

// A new key moves the entry to the end of its object, while confirming the present key leaves it
// in place and only ends its unnamed state. List elements and the config row have no key to
// change.
bool JsonTreeModel::renameKey(const QModelIndex& index, const QString& key) {
    Node* node = nodeOf(index);
    if (!index.isValid() || node->isArrayElement() || node->parent == _root.get()) return false;
    Node* parent = node->parent;
    if (key == node->key) {
        node->fresh = false;
        edited(node, keyColumn);
        return true;
    }
    if (parent->child(key)) return false;  // another entry has this name: keep both
    const int row = node->row;
    const int last = int(parent->children.size()) - 1;
    if (row != last) {
        // Qt counts the target position before the row is taken out, hence last + 1: moving row 1
        // of four names 4 as target, and the entry ends up in row 3. The move is skipped for the
        // last row, as Qt rejects a move onto itself.
        beginMoveRows(indexOf(parent), row, row, indexOf(parent), last + 1);
        auto moved = std::move(parent->children[std::size_t(row)]);
        parent->children.erase(parent->children.begin() + row);
        parent->children.push_back(std::move(moved));
        parent->renumber(row);
        endMoveRows();
    }
    node->key = key;
    node->fresh = false;
    // `index` may still hold the row from before the move, so the changed cell is worked out from
    // the node.
    edited(node, keyColumn);
    return true;
}

// Both the old and the new value must be scalars, so a row can change from number to text but not
// into an object or list.
bool JsonTreeModel::storeValue(const QModelIndex& index, const Json& value) {
    Node* node = nodeOf(index);
    if (!index.isValid() || node->kind != NodeKind::scalar || value.is_structured()) return false;
    node->scalar = value;
    edited(node, valueColumn);
    return true;
}

// Carries out an id from optionsMenu(). The tests run in a fixed order: delete, basic kinds,
// snippets, templates. Only an appended entry is returned; deleting and inserting a snippet give
// an invalid index although they succeed, so that result doesn't mean failure. A refused choice
// returns before documentEdited is sent.
QModelIndex JsonTreeModel::applyChoice(const QModelIndex& index, const QString& choice) {
    Node* node = nodeOf(index);
    if (!index.isValid()) return {};
    QModelIndex added;
    const auto append = [&](std::unique_ptr<Node> child) {
        const int row = int(node->children.size());
        insertChild(node, row, std::move(child));
        added = indexOf(node->children.back().get());
    };
    // A new entry of an object takes the marker key, or a numbered one while the marker is taken.
    const auto addEntry = [&](const Json& value) {
        if (node->kind == NodeKind::array) {
            append(Node::from(value));
            return;
        }
        QString key = QString::fromLatin1(kNewKey);
        // Tries the marker key itself, then the same with _2, _3 and so on until one is free,
        // since renaming and lookup by key rely on distinct keys.
        for (int n = 2; node->child(key); ++n) key = QString::fromLatin1(kNewKey) + QLatin1Char('_') + QString::number(n);
        auto child = Node::from(value, key);
        // Makes the key editor open empty until renameKey() accepts a name.
        child->fresh = true;
        append(std::move(child));
    };
    static const QHash<QString, Json> kinds{{QStringLiteral("map"), Json::object()},
                                            {QStringLiteral("list"), Json::array()},
                                            {QStringLiteral("string"), Json("")},
                                            {QStringLiteral("num"), Json(0)},
                                            {QStringLiteral("bool"), Json(false)}};
    if (choice == u"delete") {
        if (node->parent == _root.get()) return {};
        // `node` is destroyed by this call and must not be read after it.
        removeChild(node->parent, node->row);
    } else if (node->kind == NodeKind::scalar) {
        return {};
    } else if (kinds.contains(choice)) {
        addEntry(kinds.value(choice));
    } else if (const qsizetype split = choice.indexOf(QStringLiteral("___")); split >= 0) {
        // The first "___" splits the id: "config.outbounds.tls___utls" gives the group
        // "config.outbounds.tls" and the name "utls".
        const auto entries = snippet(choice.left(split), choice.mid(split + 3));
        if (!entries || node->kind != NodeKind::object) return {};
        for (const auto& [k, v] : entries->items()) {
            const QString key = QString::fromStdString(k);
            int row = int(node->children.size());
            if (const Node* existing = node->child(key)) {
                // The row is copied before the removal destroys `existing`. The new entry then
                // takes the same place, so a replaced "tls" in row 3 stays in row 3; keys not
                // present go to the end.
                row = existing->row;
                removeChild(node, row);
            }
            insertChild(node, row, Node::from(v, key));
        }
    } else if (const auto made = templateNamed(choice); made && node->kind == NodeKind::array) {
        append(Node::from(*made));
    } else {
        return {};
    }
    emit documentEdited();
    return added;
}

// Expects `needle` in lower case. Entries of objects match by key or by text value; numbers, truth
// values and plain texts in a list don't match, but objects inside lists are searched.
void JsonTreeModel::collectMatches(const Node* node, const QString& needle, QModelIndexList& out) {
    for (const auto& c : node->children) {
        if (node->kind == NodeKind::object) {
            const bool keyMatch = c->key.toLower().contains(needle);
            const bool valueMatch = c->kind == NodeKind::scalar && c->scalar.is_string() &&
                                    scalarText(c->scalar).toLower().contains(needle);
            if (keyMatch || valueMatch) {
                // Holds keys and not rows, so a match on one "type" entry highlights that key
                // wherever it occurs.
                _highlighted.insert(c->key);
                out.append(indexOf(c.get()));
            }
        }
        if (c->kind != NodeKind::scalar) collectMatches(c.get(), needle, out);
    }
}

// An empty needle finds nothing and only clears the highlights.
QModelIndexList JsonTreeModel::search(const QString& needle) {
    _highlighted.clear();
    QModelIndexList out;
    if (!needle.isEmpty()) collectMatches(_root->children.front().get(), needle.toLower(), out);
    return out;
}

// Lists show their length whether expanded or not, objects only while collapsed. With type "vless"
// and tag "vless-out" the text is "{vless [vless-out]}". Without a tag, or with a null one, the
// first 20 characters of the content stand in, as in "{warp [{type: warp, key: , ...]}".
QString JsonTreeModel::summary(const Node* node) const {
    if (node->kind == NodeKind::array) return QLatin1Char('[') + QString::number(node->children.size()) + QLatin1Char(']');
    if (node->expanded) return {};
    QString out = QStringLiteral("{");
    const Node* type = node->child(QStringLiteral("type"));
    if (type && !(type->kind == NodeKind::scalar && type->scalar.is_null())) {
        QString text;
        writePrefix(type, text, INT_MAX);
        out += text;
    }
    const Node* tag = node->child(QStringLiteral("tag"));
    if (tag && !(tag->kind == NodeKind::scalar && tag->scalar.is_null())) {
        QString text;
        writePrefix(tag, text, INT_MAX);
        out += QStringLiteral(" [") + text + QLatin1Char(']');
    } else {
        QString text;
        writePrefix(node, text, 20);
        out += QStringLiteral(" [") + text.left(20) + QStringLiteral("...]");
    }
    return out + QLatin1Char('}');
}

QModelIndex JsonTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (row < 0 || row >= int(node->children.size()) || column < 0 || column >= columnCount_) return {};
    return createIndex(row, column, node->children[std::size_t(row)].get());
}

QModelIndex JsonTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    // Parents are given in column 0, the only column for which rowCount() reports children.
    return indexOf(nodeOf(index)->parent, 0);
}

int JsonTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return int(nodeOf(parent)->children.size());
}

int JsonTreeModel::columnCount(const QModelIndex&) const { return columnCount_; }

bool JsonTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return false;
    return !nodeOf(parent)->children.empty();
}

QVariant JsonTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case KindRole: return int(node->kind);
    case DottedPathRole: return dottedPath(index);
    case IsArrayElementRole: return node->isArrayElement();
    case HighlightRole:
        // List elements are compared by their index as text, so a highlighted key "0" would mark
        // them too.
        return index.column() == keyColumn && node->parent != _root.get() && _highlighted.contains(node->label());
    case ChoicesRole:
        if (index.column() != valueColumn || node->kind != NodeKind::scalar) return {};
        if (const auto choices = choicesFor(dottedPath(index))) return *choices;
        return {};
    case Qt::ToolTipRole:
        return index.column() == optionsColumn ? QVariant(QStringLiteral("Add new object")) : QVariant();
    case Qt::CheckStateRole:
        // Only truth values have a check state; an empty result keeps the box away from other
        // rows.
        if (index.column() == valueColumn && node->kind == NodeKind::scalar && node->scalar.is_boolean())
            return node->scalar.get<bool>() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DisplayRole:
    case Qt::EditRole:
        // An entry not named yet shows its marker key but opens its editor empty.
        if (index.column() == keyColumn) return role == Qt::EditRole && node->fresh ? QString() : node->label();
        if (index.column() == valueColumn) return node->kind == NodeKind::scalar ? scalarText(node->scalar) : summary(node);
        return {};
    default: return {};
    }
}

// The role decides how a value is read. A choice is stored as text, so picking "1.2" keeps the
// string, whereas typing 1.2 in the editor stores a number.
bool JsonTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (index.column() == keyColumn && role == Qt::EditRole) return renameKey(index, value.toString().trimmed());
    if (index.column() != valueColumn) return false;
    if (role == Qt::CheckStateRole) return storeValue(index, Json(value.toInt() == Qt::Checked));
    if (role == ChoiceRole) return storeValue(index, Json(value.toString().toStdString()));
    if (role == Qt::EditRole) return storeValue(index, valueFromText(value.toString()));
    return false;
}

Qt::ItemFlags JsonTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Node* node = nodeOf(index);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == keyColumn && !node->isArrayElement() && node->parent != _root.get()) f |= Qt::ItemIsEditable;
    if (index.column() == valueColumn && node->kind == NodeKind::scalar) {
        // Truth values are switched by their box and not typed, so the two flags exclude each
        // other.
        if (node->scalar.is_boolean()) f |= Qt::ItemIsUserCheckable;
        else f |= Qt::ItemIsEditable;
    }
    return f;
}

}  // namespace zarvo::json_editor
