#pragma once

#include "features/profile/model/json_tree_model.h"

#include <QFrame>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeView;

namespace zarvo::json_editor {

class JsonValueDelegate;

// The editor of a JSON configuration: a tree of rows (a QTreeView over JsonTreeModel) or the
// plain indented text, a search over keys and text values, expand and collapse all, copy to the
// clipboard, and a report of the edited document 500 ms after the last edit. `source` is decoded
// once, when the editor is made; the owner makes the editor only for text that decodes.
class JsonEditor : public QFrame {
    Q_OBJECT
public:
    enum class Mode { tree, text };
    enum class SearchAction { next, prev };
    using OnChanged = std::function<void(const Json&)>;

    JsonEditor(const QString& source, OnChanged onChanged, QWidget* parent = nullptr);
    // The editor over a model already decoded (JsonTreeModel::fromText), which it takes over.
    JsonEditor(std::unique_ptr<JsonTreeModel> model, OnChanged onChanged, QWidget* parent = nullptr);
    // A pending change report is delivered before the editor goes.
    ~JsonEditor() override;

    // Delivers a pending change report at once (the open edit box first hands over its text).
    void flushPendingChange();

    Mode mode() const { return _mode; }
    void setMode(Mode mode);
    bool invalidText() const { return _invalidText; }
    // The document as last decoded or edited.
    Json document() const { return _model->document(); }

    // Search: `onSearch` schedules it 500 ms later; `runSearch` runs it now.
    void onSearch(const QString& text);
    void runSearch();
    void onSearchAction(SearchAction action);
    std::optional<int> resultCount() const { return _resultCount; }
    std::optional<int> resultIndex() const { return _resultIndex; }
    QModelIndex currentResult() const;

    void expandAll();
    void collapseAll();
    // Replaces the text with the text form of the document (drops edits that did not decode).
    void format();
    // Puts the document on the clipboard as JSON indented by one space.
    void copyData();
    // Opens the options menu of a row; `choose` picks an entry (tests) instead of showing it.
    void openOptionsMenu(const QModelIndex& index);
    void choose(const QModelIndex& index, const QString& choice);

    JsonTreeModel* model() const { return _model; }
    QTreeView* tree() const { return _tree; }
    QPlainTextEdit* textEdit() const { return _text; }
    JsonValueDelegate* delegate() const { return _delegate; }
    QTimer* changeTimer() const { return _changeTimer; }
    QTimer* searchTimer() const { return _searchTimer; }

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // An edit was made whose report is pending (tree edits and keystrokes of the text mode).
    void edited();

private:
    enum class Pending { none, treeEdit, textEdit };
    QWidget* makeHeader();
    void scheduleChange(Pending kind);
    void deliverChange();
    void setInvalid(bool invalid);
    void scrollToResult(int i);
    void expandAncestors(const QModelIndex& index);
    void applyModelExpansion();
    void updateHeader();

    JsonTreeModel* _model = nullptr;
    OnChanged _onChanged;
    Mode _mode = Mode::tree;
    bool _invalidText = false;
    Pending _pending = Pending::none;
    QTimer* _changeTimer = nullptr;
    QTimer* _searchTimer = nullptr;
    QTreeView* _tree = nullptr;
    JsonValueDelegate* _delegate = nullptr;
    QPlainTextEdit* _text = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _header = nullptr;
    QLabel* _label = nullptr;
    QToolButton* _modeButton = nullptr;
    QLabel* _count = nullptr;
    QLineEdit* _search = nullptr;
    QList<QWidget*> _treeControls;
    QList<QWidget*> _textControls;
    QList<QPersistentModelIndex> _results;
    std::optional<int> _resultCount;
    std::optional<int> _resultIndex;
};

}  // namespace zarvo::json_editor
