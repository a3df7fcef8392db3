#pragma once

// The rows of a choice dialog: one radio row per label, the selected one marked, drawn by one
// list view, so a choice among thousands of profiles opens as fast as one among three. A click,
// Enter, Return or Space chooses a row; the arrow keys move between rows without choosing.

#include <QListView>
#include <QString>
#include <QStringList>

class QStringListModel;

namespace zarvo::ui {

class ChoiceList final : public QListView {
    Q_OBJECT
public:
    // With `showFlag`, a label that ends in a two-letter country code in parentheses ("Iran (ir)")
    // shows that country's flag at the row's end.
    ChoiceList(const QStringList& labels, int selected, bool showFlag, QWidget* parent = nullptr);

    int count() const;
    QString textAt(int row) const;
    int selected() const { return _selected; }
    bool showsFlag() const { return _showFlag; }
    // Chooses a row as a click on it does.
    void choose(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kRowHeight = 48;
    static constexpr int kFlagSize = 24;

signals:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QStringListModel* _model = nullptr;
    int _selected = -1;
    bool _showFlag = false;
    bool _placed = false;
};

// The flag of the country code that ends a label in parentheses ("Iran (ir)"), as its emoji; empty
// when the label ends otherwise.
QString flagOfLabel(const QString& label);

}  // namespace zarvo::ui
