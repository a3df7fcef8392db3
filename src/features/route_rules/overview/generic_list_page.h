#pragma once

// The list editor of a routing rule: `GenericListPage` adds, changes, removes and clears the values
// of one list field of the rule under edit for the rule's order id (none: a new rule).

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/route_rules/model/rule_enum.h"
#include "features/route_rules/notifier/rule_notifier.h"

#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace zarvo {

// Paints one value of the list editor: the text in one line (moving sideways, back and forth,
// when it does not fit) and a minus button at the end.
class GenericListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kButtonWidth = 48;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static QRect removeArea(const QRect& row, Qt::LayoutDirection direction);
    static QRect textArea(const QRect& row, Qt::LayoutDirection direction);

    // How far a text `overflow` pixels too wide is moved after `elapsedMs`: still for 2 s, then to
    // its end at 30 px/s, still for 2 s, back at 30 px/s, and again.
    static double marqueeOffset(qint64 elapsedMs, double overflow);
    void setElapsed(qint64 ms) { _elapsed = ms; }

private:
    qint64 _elapsed = 0;
};

class GenericListPage final : public QWidget {
    Q_OBJECT
public:
    GenericListPage(state::Container& container, RuleOrderId orderId, RuleEnum field, std::function<void()> back,
                    QWidget* parent = nullptr);

    QStringListModel* model() const { return _model; }
    QListView* list() const { return _list; }
    QToolButton* clearButton() const { return _clear; }
    QPushButton* addButton() const { return _add; }

    // The page's actions, as the buttons and the rows run them.
    void addNewValue();
    void editValue(int index);
    void removeValue(int index);
    void clearList();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const QStringList& values);
    void placeAddButton();
    void tick();
    std::shared_ptr<GenericListNotifier> notifier() const;
    std::function<std::optional<QString>(QString)> validator() const;

    state::Container& _container;
    RuleOrderId _orderId;
    RuleEnum _field;
    std::shared_ptr<const Translations> _texts;
    QLabel* _title = nullptr;
    QToolButton* _clear = nullptr;
    QPushButton* _add = nullptr;
    QListView* _list = nullptr;
    QStringListModel* _model = nullptr;
    GenericListDelegate* _delegate = nullptr;
    QTimer _marquee;
    QElapsedTimer _clock;
};

}  // namespace zarvo
