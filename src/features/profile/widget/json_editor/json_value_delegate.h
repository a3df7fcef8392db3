#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace zarvo::json_editor {

// Paints and edits the rows of the JSON tree: the options button, keys highlighted by the search,
// values edited in a one-line box (committed when it loses the focus), and the fields that have a
// list of choices as a drop-down.
class JsonValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit JsonValueDelegate(QObject* parent = nullptr);

    // Hands the text of an open edit box to the model at once.
    void commitOpenEditor();
    QWidget* openEditor() const { return _open; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kRowHeight = 30;

private:
    mutable QPointer<QWidget> _open;
};

}  // namespace zarvo::json_editor
