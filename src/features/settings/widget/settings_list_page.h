#pragma once

// The frame of a settings page made of rows: an app bar (a back button when there is somewhere to
// go back to, and the title, which follows the language) over one scrolling column of rows.
// Rows are added in order with `addRow`; a page whose set of rows depends on its state clears
// them with `clearRows` and adds the new ones.

#include "core/state/container.h"

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zarvo {

class SettingsListPage : public QWidget {
    Q_OBJECT
public:
    // `back`: none on a branch's root page (no back button).
    SettingsListPage(state::Container& container, const QString& pageName, QString titleKey, std::function<void()> back,
                     QWidget* parent = nullptr);

    // Appends `row` (made a child of the list) under the rows so far; yields it.
    QWidget* addRow(QWidget* row);
    // Deletes every row.
    void clearRows();
    // The rows in their order.
    QList<QWidget*> rows() const;

    // The column that holds the rows (the list's own widget).
    QWidget* body() const { return _body; }
    QScrollArea* scrollArea() const { return _scroll; }
    QLabel* titleLabel() const { return _title; }

protected:
    state::Container& _container;

private:
    QString _titleKey;
    QToolButton* _back = nullptr;
    QLabel* _title = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _rows = nullptr;
};

}  // namespace zarvo
