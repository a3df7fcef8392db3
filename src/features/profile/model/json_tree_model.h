#pragma once

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace zarvo::json_editor {

using Json = nlohmann::ordered_json;

enum class NodeKind { object, array, scalar };

// One entry of the options menu of a row.
struct MenuEntry {
    enum class Type { heading, item, divider };
    Type type = Type::item;
    QString label;
    QString choice;  // what choosing the item does (see JsonTreeModel::applyChoice)
    bool operator==(const MenuEntry&) const = default;
};

// The options menu of a node of this kind at this dotted path.
std::vector<MenuEntry> optionsMenu(NodeKind kind, const QString& dottedPath);

// A JSON document as a tree of rows for a QTreeView: one row per object entry or list element
// under a root row "config" that holds the document. Column 0 is the row's options button, column
// 1 its key (or index), column 2 its value (or the summary of an object or list). Edits change
// the model's own tree; `document()` writes it out, and every edit raises `documentEdited`.
class JsonTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { optionsColumn = 0, keyColumn = 1, valueColumn = 2, columnCount_ = 3 };
    enum Role {
        KindRole = Qt::UserRole + 1,  // NodeKind as int
        DottedPathRole,               // "config.outbounds.tls"
        HighlightRole,                // the key (or index) matches the search
        ChoicesRole,                  // the texts a value may take (QStringList), when it has such a list
        ChoiceRole,                   // setData: store the chosen text as it is
        IsArrayElementRole,
    };
    static constexpr const char* kNewKey = "new_key_added";

    explicit JsonTreeModel(const Json& document, QObject* parent = nullptr);
    ~JsonTreeModel() override;
    // The model of a JSON text, decoded straight into the rows (no document in between, so a
    // large configuration opens in one pass); none when the text does not decode or nests deeper
    // than the input limit.
    static std::unique_ptr<JsonTreeModel> fromText(const QString& text, QObject* parent = nullptr);

    // Replaces the whole document (the text mode's decoding); the expanded rows stay expanded by
    // their key path.
    void setDocument(const Json& document);
    Json document() const;

    QModelIndex rootIndex(int column = keyColumn) const;
    // The row at a key path from the root ("config", "outbounds", "0", ...); invalid when none.
    QModelIndex indexAt(const QStringList& path, int column = keyColumn) const;
    QStringList keyPath(const QModelIndex& index) const;
    QString dottedPath(const QModelIndex& index) const;
    NodeKind kind(const QModelIndex& index) const;
    // The node's value written out.
    Json valueAt(const QModelIndex& index) const;

    // Expansion as the view shows it: summaries of expanded objects are empty.
    void setExpanded(const QModelIndex& index, bool expanded);
    bool isExpanded(const QModelIndex& index) const;
    void setAllExpanded(bool expanded);
    // Every expanded row, in document order.
    QModelIndexList expandedRows() const;

    // Renames an object entry; refused (false) for array elements, the root, and a name another
    // entry of the same object already has. The entry moves to the end of its object.
    bool renameKey(const QModelIndex& index, const QString& key);
    // Stores a scalar value in place of the node's value.
    bool storeValue(const QModelIndex& index, const Json& value);
    // Performs an options-menu choice on the node: "delete"; "map", "list", "string", "num",
    // "bool" (a new entry or element); a snippet "group___name"; a template name. Yields the row
    // that was added (invalid when none).
    QModelIndex applyChoice(const QModelIndex& index, const QString& choice);

    // Search: every object entry whose key, or whose text value, contains `needle` (any case), in
    // document order; list elements are searched inside but never match themselves. Marks the
    // matching key names for highlighting; an empty needle clears them.
    QModelIndexList search(const QString& needle);
    const QSet<QString>& highlightedKeys() const { return _highlighted; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

signals:
    // Any edit of the document through the model (not setDocument).
    void documentEdited();

private:
    struct Node;
    class Builder;
    JsonTreeModel(std::unique_ptr<Node> document, QObject* parent);
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node, int column = keyColumn) const;
    void insertChild(Node* parent, int row, std::unique_ptr<Node> child);
    void removeChild(Node* parent, int row);
    // Repaints the node's cell and reports the edit.
    void edited(const Node* node, int column);
    QString summary(const Node* node) const;
    void collectMatches(const Node* node, const QString& needle, QModelIndexList& out);

    std::unique_ptr<Node> _root;  // invisible; its one child is the "config" row
    QSet<QString> _highlighted;
};

}  // namespace zarvo::json_editor
