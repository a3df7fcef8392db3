/*
 * Draws the cells of a JSON tree view and supplies their editors, exchanging values with the model
 * through its roles. A value with a list of choices gets a drop-down and is written back under
 * ChoiceRole, while other cells get a line edit written back under EditRole. The view drives the
 * order: it asks for an editor, has it placed and filled, and on a commit passes its content to
 * the model. The latest editor is also remembered, so that its content can be committed from
 * outside before the editing ends.
 */
#include "features/profile/widget/json_editor/json_value_delegate.h"

#include "features/profile/model/json_tree_model.h"
#include "ui/theme/icons.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace zarvo::json_editor {

namespace {

// Width limits of the edit boxes: keys 20 to 100, numbers 20 to 80, other values 20 to 400.
int editWidth(const QModelIndex& index, const QString& text, const QFontMetrics& metrics) {
    int maximum = 400;
    if (index.column() == JsonTreeModel::keyColumn) maximum = 100;
    else if (!text.isEmpty() && (text.front().isDigit() || text.front() == u'-')) maximum = 80;
    return std::clamp(metrics.horizontalAdvance(text) + 16, 20, maximum);
}

// The hint of a drop-down: "Select " and the field's dotted path without "config.outbounds".
QString choiceHint(const QString& dottedPath) {
    QString path = dottedPath;
    path.remove(QStringLiteral("config.outbounds"));
    return QStringLiteral("Select ") + path;
}

}  // namespace

JsonValueDelegate::JsonValueDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// The view answers commitData by calling setModelData() for this editor, which stays open. _open
// is a guarded pointer that becomes null when the editor is destroyed, so a call with nothing
// being edited has no effect.
void JsonValueDelegate::commitOpenEditor() {
    if (_open) emit commitData(_open);
}

void JsonValueDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() == JsonTreeModel::optionsColumn) {
        const QColor color = option.palette.color(QPalette::Text);
        const QIcon icon = ui::Icons::icon(QStringLiteral("more_horiz"), color, 16);
        const QRect box(option.rect.center() - QPoint(8, 8), QSize(16, 16));
        icon.paint(painter, box);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    if (index.data(JsonTreeModel::HighlightRole).toBool()) {
        const bool element = index.data(JsonTreeModel::IsArrayElementRole).toBool();
        QColor mark = element ? option.palette.color(QPalette::AlternateBase) : option.palette.color(QPalette::Highlight);
        if (!element) mark.setAlpha(70);
        // The mark covers the text instead of the whole cell: its width plus 8 pixels, cut at the
        // text area, and 4 pixels less at the top and bottom. It is filled before the base class
        // paints, so the text lands on top of it.
        const QRect text = QApplication::style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const int width = std::min(text.width(), opt.fontMetrics.horizontalAdvance(opt.text) + 8);
        painter->fillRect(QRect(text.left(), text.top() + 4, width, text.height() - 8), mark);
    }
    if (index.column() == JsonTreeModel::valueColumn && index.data(JsonTreeModel::ChoicesRole).isValid()) {
        const QStringList choices = index.data(JsonTreeModel::ChoicesRole).toStringList();
        if (!choices.contains(opt.text)) {
            opt.text = choiceHint(index.data(JsonTreeModel::DottedPathRole).toString());
            opt.palette.setColor(QPalette::Text, option.palette.color(QPalette::PlaceholderText));
        }
        opt.text += QStringLiteral("  \u25BE");
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize JsonValueDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}

QWidget* JsonValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    QWidget* editor = nullptr;
    const QVariant choices = index.data(JsonTreeModel::ChoicesRole);
    if (index.column() == JsonTreeModel::valueColumn && choices.isValid()) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("jsonChoice"));
        box->addItems(choices.toStringList());
        box->setPlaceholderText(choiceHint(index.data(JsonTreeModel::DottedPathRole).toString()));
        // A choice is stored as soon as it is made.
        connect(box, &QComboBox::activated, this, [this, box] {
            // activated fires for a user's choice but not for setCurrentIndex(), so filling the
            // box in setEditorData() commits nothing. The commit has to precede closeEditor, which
            // makes the view drop the box. The casts are needed because signals are not const
            // while this method is.
            emit const_cast<JsonValueDelegate*>(this)->commitData(box);
            emit const_cast<JsonValueDelegate*>(this)->closeEditor(box);
        });
        editor = box;
    } else {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("jsonField"));
        line->setFrame(false);
        QFont font = line->font();
        font.setPixelSize(16);
        line->setFont(font);
        editor = line;
    }
    _open = editor;
    return editor;
}

void JsonValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // findText() gives -1 for a value outside the choices, which leaves the box without a
        // selection and lets its placeholder show.
        box->setCurrentIndex(box->findText(text));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
}

void JsonValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With no selection nothing is written, so a value missing from the choices survives
        // opening and closing the drop-down.
        if (box->currentIndex() >= 0) model->setData(index, box->currentText(), JsonTreeModel::ChoiceRole);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text(), Qt::EditRole);
}

void JsonValueDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QRect rect = option.rect.adjusted(0, 3, 0, -3);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // While the box is still empty, the stored value is measured in its place.
        const int width = editWidth(index, line->text().isEmpty() ? index.data(Qt::EditRole).toString() : line->text(),
                                    line->fontMetrics());
        // The cell's width is used up to 400 pixels, and a narrower cell is widened to fit the
        // text: a 600 pixel cell gives 400, a 50 pixel cell with a wanted width of 120 gives 120.
        rect.setWidth(std::max(std::min(rect.width(), 400), width));
    }
    editor->setGeometry(rect);
}

}  // namespace zarvo::json_editor
