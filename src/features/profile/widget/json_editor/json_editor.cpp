/*
 * Edits one JSON document as a tree or as text, with JsonTreeModel holding the document that both
 * views are filled from. Edits of either kind go through scheduleChange(), which restarts a timer;
 * deliverChange() then reports the model's document, or first decodes the text and puts it into
 * the model. Which rows are open is recorded in the model as well, and applyModelExpansion()
 * brings it back to the tree. Searching keeps a list of matches and a position in it, and
 * scrollToResult() brings the current match into view.
 */
#include "features/profile/widget/json_editor/json_editor.h"

#include "features/profile/model/json_text_form.h"
#include "features/profile/widget/json_editor/json_value_delegate.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "utils/json_depth.h"

#include <QActionGroup>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zarvo::json_editor {

namespace {

constexpr int kChangeDelayMs = 500;
constexpr int kSearchDelayMs = 500;
constexpr int kLabelMinWidth = 560;
constexpr std::chrono::milliseconds kScrollDelay{150};
constexpr std::chrono::milliseconds kScrollDuration{200};

// The model of the source; an empty object when it does not decode (the owner makes the editor
// only for text that does).
std::unique_ptr<JsonTreeModel> openModel(const QString& source) {
    if (auto model = JsonTreeModel::fromText(source)) return model;
    return std::make_unique<JsonTreeModel>(Json::object());
}

// A style sheet rule that depends on a dynamic property is not evaluated again when the property
// changes; taking the style off and putting it on again forces that.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace

JsonEditor::JsonEditor(const QString& source, OnChanged onChanged, QWidget* parent)
    : JsonEditor(openModel(source), std::move(onChanged), parent) {}

// The model leaves the unique_ptr and becomes a child of the editor, so Qt deletes it from here
// on. The tree, the text and the header must exist before the last lines, which expand rows and
// set up the header.
JsonEditor::JsonEditor(std::unique_ptr<JsonTreeModel> model, OnChanged onChanged, QWidget* parent)
    : QFrame(parent), _model(model.release()), _onChanged(std::move(onChanged)) {
    _model->setParent(this);
    setObjectName(QStringLiteral("jsonEditor"));
    setProperty("role", QStringLiteral("jsonEditor"));
    setProperty("invalid", false);
    setLayoutDirection(Qt::LeftToRight);  // always left to right, whatever the language

    _changeTimer = new QTimer(this);
    _changeTimer->setSingleShot(true);
    _changeTimer->setInterval(kChangeDelayMs);
    connect(_changeTimer, &QTimer::timeout, this, &JsonEditor::deliverChange);
    _searchTimer = new QTimer(this);
    _searchTimer->setSingleShot(true);
    _searchTimer->setInterval(kSearchDelayMs);
    connect(_searchTimer, &QTimer::timeout, this, &JsonEditor::runSearch);

    _tree = new QTreeView(this);
    _tree->setObjectName(QStringLiteral("jsonTree"));
    _tree->setModel(_model);
    _delegate = new JsonValueDelegate(_tree);
    _tree->setItemDelegate(_delegate);
    // Lets the view measure one row for all of them, which holds only as long as every row has the
    // same height.
    _tree->setUniformRowHeights(true);
    _tree->setTreePosition(JsonTreeModel::keyColumn);
    _tree->setIndentation(18);
    _tree->setHeaderHidden(true);
    _tree->setFrameShape(QFrame::NoFrame);
    _tree->setSelectionMode(QAbstractItemView::NoSelection);
    _tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    _tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _tree->header()->setStretchLastSection(true);
    // The minimum is lowered before the options column gets its 28 pixels, as a style may have a
    // wider minimum that would win.
    _tree->header()->setMinimumSectionSize(28);
    _tree->header()->setSectionResizeMode(JsonTreeModel::optionsColumn, QHeaderView::Fixed);
    _tree->header()->resizeSection(JsonTreeModel::optionsColumn, 28);
    _tree->header()->resizeSection(JsonTreeModel::keyColumn, 300);
    // Records what the user opens and closes, so that it can be applied again after the document
    // is replaced. With the model as context, these connections end when the model does.
    connect(_tree, &QTreeView::expanded, _model, [this](const QModelIndex& i) { _model->setExpanded(i, true); });
    connect(_tree, &QTreeView::collapsed, _model, [this](const QModelIndex& i) { _model->setExpanded(i, false); });
    // One click is enough here, where the edit triggers of the view alone would ask for a double
    // click or the edit key. The options cell is tested first, so a click on it opens the menu and
    // nothing else.
    connect(_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == JsonTreeModel::optionsColumn) {
            openOptionsMenu(index);
        } else if (_model->flags(index) & Qt::ItemIsEditable) {
            _tree->edit(index);
        } else if (index.column() == JsonTreeModel::keyColumn && _model->hasChildren(index.siblingAtColumn(0))) {
            // The index label of a list element toggles it, like its caret.
            _tree->setExpanded(index.siblingAtColumn(0), !_tree->isExpanded(index.siblingAtColumn(0)));
        }
    });
    connect(_model, &JsonTreeModel::documentEdited, this, [this] { scheduleChange(Pending::treeEdit); });

    _text = new QPlainTextEdit(this);
    _text->setObjectName(QStringLiteral("jsonText"));
    _text->setFrameShape(QFrame::NoFrame);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(16);
    _text->setFont(font);
    // Each change of the text counts as an edit, so code that fills the box itself has to block
    // this signal, as setMode() and format() do.
    connect(_text, &QPlainTextEdit::textChanged, this, [this] { scheduleChange(Pending::textEdit); });

    _body = new QStackedWidget(this);
    _body->addWidget(_tree);
    _body->addWidget(_text);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    _header = makeHeader();
    column->addWidget(_header);
    column->addWidget(_body, 1);

    // The rows open at the start. A path that the document lacks gives an invalid index and is
    // passed over.
    for (const QStringList& path : {QStringList{QStringLiteral("config")},
                                    QStringList{QStringLiteral("config"), QStringLiteral("outbounds")},
                                    QStringList{QStringLiteral("config"), QStringLiteral("endpoints")}})
        if (const QModelIndex index = _model->indexAt(path, 0); index.isValid()) _model->setExpanded(index, true);
    applyModelExpansion();
    updateHeader();
}

// The child widgets still exist here, since the base class deletes them later. The owner's
// callback may run during this call, so whatever it uses must still be alive.
JsonEditor::~JsonEditor() { flushPendingChange(); }

QWidget* JsonEditor::makeHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("jsonEditorHeader"));
    header->setProperty("role", QStringLiteral("jsonEditorHeader"));
    header->setProperty("invalid", false);
    header->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 2, 4, 2);
    row->setSpacing(2);
    _label = new QLabel(QStringLiteral("Config Editor:"), header);
    _label->setObjectName(QStringLiteral("editorLabel"));
    _label->setContentsMargins(0, 0, 8, 0);
    // The page around the editor puts it in the current language, and again on every switch.
    _label->setProperty("textKey", QStringLiteral("pages.profileDetails.configEditor"));
    _label->setProperty("textFallback", QStringLiteral("Config Editor:"));
    row->addWidget(_label);

    // Makes and connects a button but does not place it; the loop at the end adds the buttons to
    // the row in their order.
    auto button = [&](const QString& name, const QString& icon, const QString& tip, auto slot) {
        auto* b = new QToolButton(header);
        b->setObjectName(name);
        b->setAutoRaise(true);
        ui::setLiveIcon(b, {icon, {}, QPalette::HighlightedText, 20});
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };

    _modeButton = new QToolButton(header);
    _modeButton->setObjectName(QStringLiteral("editorMode"));
    _modeButton->setToolTip(QStringLiteral("Change editor"));
    _modeButton->setPopupMode(QToolButton::InstantPopup);
    _modeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _modeButton->setLayoutDirection(Qt::RightToLeft);  // the arrow after the mode's name
    ui::setLiveIcon(_modeButton, {QStringLiteral("arrow_drop_down"), {}, QPalette::HighlightedText, 20});
    _modeButton->setAutoRaise(true);
    auto* menu = new QMenu(_modeButton);
    // An action group is exclusive by default, so ticking one mode clears the other.
    auto* group = new QActionGroup(menu);
    for (auto [name, mode] : {std::pair{QStringLiteral("Tree"), Mode::tree}, std::pair{QStringLiteral("Text"), Mode::text}}) {
        QAction* action = menu->addAction(name);
        action->setCheckable(true);
        action->setChecked(mode == _mode);
        action->setObjectName(QStringLiteral("mode") + name);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { setMode(mode); });
    }
    _modeButton->setMenu(menu);
    row->addWidget(_modeButton);
    row->addStretch(1);

    _count = new QLabel(header);
    _count->setObjectName(QStringLiteral("resultCount"));

    row->addWidget(_count);
    auto* searchIcon = new QLabel(header);
    ui::setLiveIcon(searchIcon, {QStringLiteral("search"), {}, QPalette::HighlightedText, 18});
    row->addWidget(searchIcon);
    _search = new QLineEdit(header);
    _search->setObjectName(QStringLiteral("jsonSearch"));
    _search->setPlaceholderText(QStringLiteral("Search"));
    _search->setMaximumWidth(100);
    _search->setMinimumWidth(48);
    connect(_search, &QLineEdit::textEdited, this, &JsonEditor::onSearch);
    row->addWidget(_search);
    auto* next = button(QStringLiteral("searchNext"), QStringLiteral("arrow_downward"), QStringLiteral("Next"),
                        [this] { onSearchAction(SearchAction::next); });
    auto* prev = button(QStringLiteral("searchPrevious"), QStringLiteral("arrow_upward"), QStringLiteral("Previous"),
                        [this] { onSearchAction(SearchAction::prev); });
    auto* expand = button(QStringLiteral("expandAll"), QStringLiteral("unfold_more"), QStringLiteral("Expand All"),
                          [this] { expandAll(); });
    auto* collapse = button(QStringLiteral("collapseAll"), QStringLiteral("unfold_less"), QStringLiteral("Collapse All"),
                            [this] { collapseAll(); });
    auto* formatButton = button(QStringLiteral("format"), QStringLiteral("format_align_left"), QStringLiteral("Format"),
                                [this] { format(); });
    auto* copy = button(QStringLiteral("copy"), QStringLiteral("content_copy"), QStringLiteral("Copy"), [this] { copyData(); });
    for (QWidget* w : {static_cast<QWidget*>(next), static_cast<QWidget*>(prev), static_cast<QWidget*>(expand),
                       static_cast<QWidget*>(collapse), static_cast<QWidget*>(formatButton), static_cast<QWidget*>(copy)})
        row->addWidget(w);
    // updateHeader() shows one of these lists and hides the other. The copy button and the mode
    // button are in neither, so they stay in both modes.
    _treeControls = {_count, searchIcon, _search, next, prev, expand, collapse};
    _textControls = {formatButton};
    return header;
}

void JsonEditor::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // On narrow windows the label gives way to the controls.
    _label->setVisible(width() >= kLabelMinWidth);
    // Keys take at most 300 pixels, less on narrow windows, so that values stay in view.
    _tree->header()->resizeSection(JsonTreeModel::keyColumn, std::clamp(width() * 2 / 5, 140, 300));
}

// The count is also one of the tree controls, so its own rule must come after the loop: it shows
// only in tree mode and only after a search for some text.
void JsonEditor::updateHeader() {
    _modeButton->setText(_mode == Mode::tree ? QStringLiteral("tree") : QStringLiteral("text"));
    for (QWidget* w : _treeControls) w->setVisible(_mode == Mode::tree);
    for (QWidget* w : _textControls) w->setVisible(_mode == Mode::text);
    _count->setVisible(_mode == Mode::tree && _resultCount.has_value());
    if (_resultCount) _count->setText(QString::number(*_resultCount) + QStringLiteral(" results"));
}

// Text mode starts from the model's document each time it is chosen. The signals are blocked
// because filling the box is no edit and must not schedule a report.
void JsonEditor::setMode(Mode mode) {
    if (mode == Mode::text) {
        const QSignalBlocker quiet(_text);
        _text->setPlainText(textForm(_model->document()));
    }
    _mode = mode;
    _body->setCurrentWidget(mode == Mode::tree ? static_cast<QWidget*>(_tree) : static_cast<QWidget*>(_text));
    // The document may have been replaced while the text was showing, so the open rows are applied
    // again.
    if (mode == Mode::tree) applyModelExpansion();
    updateHeader();
}

// Each edit starts the wait anew: edits at 0 and 300 ms give one report at 800 ms. `edited` goes
// out at once for each of them, so a listener knows of the change before the report comes.
void JsonEditor::scheduleChange(Pending kind) {
    _pending = kind;
    _changeTimer->start();
    emit edited();
}

// The pending kind is cleared before the callback runs, so a call made from within it finds
// nothing left to deliver. A tree edit is in the model already and needs no decoding.
void JsonEditor::deliverChange() {
    const Pending pending = std::exchange(_pending, Pending::none);
    if (pending == Pending::treeEdit) {
        if (_onChanged) _onChanged(_model->document());
        return;
    }
    if (pending != Pending::textEdit) return;
    const std::string text = _text->toPlainText().toStdString();
    // Text nested beyond the limit is treated like text that does not parse, without being parsed.
    // The last argument makes the parser return a discarded value instead of throwing.
    Json decoded = jsonNestsDeeperThan(text) ? Json(Json::value_t::discarded) : Json::parse(text, nullptr, false);
    // Half-typed text such as an unclosed brace ends here: the editor is marked invalid, nothing
    // is reported, and the model keeps the last document that decoded.
    if (decoded.is_discarded()) {
        setInvalid(true);
        return;
    }
    // The model is replaced before the report, so a callback that asks document() gets the same
    // content as its argument.
    _model->setDocument(decoded);
    applyModelExpansion();
    setInvalid(false);
    if (_onChanged) _onChanged(decoded);
}

// The open edit box comes first because its text can become a new edit that starts the timer; with
// the check before it, that edit would be left out. An idle timer means there is nothing to
// report.
void JsonEditor::flushPendingChange() {
    if (_delegate) _delegate->commitOpenEditor();
    if (!_changeTimer->isActive()) return;
    _changeTimer->stop();
    deliverChange();
}

// Returns when nothing changes, which spares two restylings after each valid edit. The frame and
// the header both carry the property, so each is repolished.
void JsonEditor::setInvalid(bool invalid) {
    if (_invalidText == invalid) return;
    _invalidText = invalid;
    setProperty("invalid", invalid);
    _header->setProperty("invalid", invalid);
    repolish(this);
    repolish(_header);
}

// Only opens rows; a row open in the tree but not recorded in the model is not closed here.
void JsonEditor::applyModelExpansion() {
    for (const QModelIndex& row : _model->expandedRows()) _tree->expand(row);
}

// The model's record is set as a whole rather than left to the signals for single rows. The same
// holds for collapseAll(), where a stale record would make the next applyModelExpansion() open the
// rows again.
void JsonEditor::expandAll() {
    _model->setAllExpanded(true);
    _tree->expandAll();
}

void JsonEditor::collapseAll() {
    _model->setAllExpanded(false);
    _tree->collapseAll();
}

void JsonEditor::format() {
    const QSignalBlocker quiet(_text);
    _text->setPlainText(textForm(_model->document()));
}

// Takes the model's document in both modes, so text that has not been decoded is not what gets
// copied.
void JsonEditor::copyData() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(_model->document().dump(1)));
}

// The field is set only when the call comes from elsewhere with another text. That cannot loop, as
// textEdited is emitted for typing and not for setText.
void JsonEditor::onSearch(const QString& text) {
    if (_search->text() != text) _search->setText(text);
    _searchTimer->start();
}

// Stopping the timer keeps a direct call from being followed by the scheduled one. An empty needle
// clears the count and hides it, while a needle without a match shows "0 results"; neither leaves
// a current result.
void JsonEditor::runSearch() {
    _searchTimer->stop();
    _results.clear();
    _resultIndex.reset();
    const QString needle = _search->text();
    if (needle.isEmpty()) {
        _model->search(QString());
        _resultCount.reset();
    } else {
        // Kept as persistent indexes, which follow their rows when others are added or removed,
        // and turn invalid when their own row goes.
        for (const QModelIndex& found : _model->search(needle)) _results.append(found);
        _resultCount = int(_results.size());
    }
    updateHeader();
    _tree->viewport()->update();
    if (!_results.isEmpty()) {
        _resultIndex = 0;
        scrollToResult(0);
    }
}

// Goes round at both ends: with three results, next from index 2 gives 0 and previous from 0 gives
// 2.
void JsonEditor::onSearchAction(SearchAction action) {
    const int count = int(_results.size());
    if (count == 0) return;
    if (action == SearchAction::next)
        _resultIndex = !_resultIndex || *_resultIndex == count - 1 ? 0 : *_resultIndex + 1;
    else
        _resultIndex = !_resultIndex || *_resultIndex == 0 ? count - 1 : *_resultIndex - 1;
    scrollToResult(*_resultIndex);
}

QModelIndex JsonEditor::currentResult() const {
    if (!_resultIndex || *_resultIndex >= int(_results.size())) return {};
    return _results[*_resultIndex];
}

// Opens the rows above the index but not the row itself. The view's signal records each newly
// opened row in the model.
void JsonEditor::expandAncestors(const QModelIndex& index) {
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) _tree->expand(up);
}

// Opens the way to the match, waits briefly and then glides to it. When ui::Animations gives 0 for
// the delay or the duration, that step happens at once.
void JsonEditor::scrollToResult(int i) {
    const QModelIndex target = _results.value(i);
    if (!target.isValid()) return;
    expandAncestors(target);
    const QPointer<JsonEditor> self(this);
    // The editor or the row may be gone when the delay ends, so both are held by handles that
    // tell.
    auto scroll = [self, target = QPersistentModelIndex(target)] {
        if (!self || !target.isValid()) return;
        QTreeView* tree = self->_tree;
        QScrollBar* bar = tree->verticalScrollBar();
        const int from = bar->value();
        tree->scrollTo(target, QAbstractItemView::PositionAtTop);  // lays the rows out and sets the range
        // visualRect() is relative to the viewport, so adding the bar's value gives the row's
        // place in the whole content. Two row heights are taken off to leave some context above
        // the match; for the first row that would be negative, and the clamp makes it 0.
        const int y = tree->visualRect(target).top() + bar->value();
        const int to = std::clamp(y - 2 * JsonValueDelegate::kRowHeight, 0, std::max(bar->maximum(), 0));
        // Undoes the jump of scrollTo(). The animation has no start value and so begins at the
        // bar's current one, which must be the old position.
        bar->setValue(from);
        const int ms = ui::Animations::ms(kScrollDuration);
        if (ms == 0) {
            bar->setValue(to);
            return;
        }
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(ms);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setEndValue(to);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    if (const int delay = ui::Animations::ms(kScrollDelay); delay > 0) QTimer::singleShot(delay, this, scroll);
    else scroll();
}

// An invalid index means the choice added no row to go to. Otherwise the parent is opened before
// scrolling and editing, since a new row inside a closed one is not in view. Where the key can be
// edited, its edit box opens right away so that the user can name the entry.
void JsonEditor::choose(const QModelIndex& index, const QString& choice) {
    const QModelIndex node = index.siblingAtColumn(0);
    const QModelIndex added = _model->applyChoice(node, choice);
    if (!added.isValid()) return;
    _tree->expand(node);
    const QModelIndex key = added.siblingAtColumn(JsonTreeModel::keyColumn);
    _tree->scrollTo(key);
    if (_model->flags(key) & Qt::ItemIsEditable) {
        _tree->setCurrentIndex(key);
        _tree->edit(key);
    }
}

void JsonEditor::openOptionsMenu(const QModelIndex& index) {
    const QModelIndex node = index.siblingAtColumn(0);
    const auto entries = optionsMenu(_model->kind(node), _model->dottedPath(node));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("jsonOptions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = palette().color(QPalette::Text);
    // popup() returns at once, so the tree may change while the menu is open. The persistent index
    // notices when the row has gone, and the choice is then dropped.
    const QPersistentModelIndex at(node);
    for (const MenuEntry& entry : entries) {
        if (entry.type == MenuEntry::Type::divider) {
            menu->addSeparator();
        } else if (entry.type == MenuEntry::Type::heading) {
            // Disabled, so it reads as a title for the items below it and cannot be chosen.
            QAction* heading = menu->addAction(ui::Icons::icon(QStringLiteral("add"), ink, 18), entry.label);
            heading->setEnabled(false);
        } else {
            QAction* item = menu->addAction(entry.label);
            item->setData(entry.choice);
            connect(item, &QAction::triggered, this, [this, at, choice = entry.choice] {
                if (at.isValid()) choose(at, choice);
            });
        }
    }
    // The cell's rectangle is in viewport coordinates, so the viewport and not the tree has to map
    // it to the screen.
    const QRect cell = _tree->visualRect(index.siblingAtColumn(JsonTreeModel::optionsColumn));
    menu->popup(_tree->viewport()->mapToGlobal(cell.bottomLeft()));
}

}  // namespace zarvo::json_editor
