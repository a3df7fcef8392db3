#pragma once

#include "core/state/container.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace zarvo::ui {
class ElidedLabel;
}

namespace zarvo {

class Translations;

// A settings row: a leading icon, a title and a subtitle; activated by click, Enter or Space.
class PrefTile : public QPushButton {
    Q_OBJECT
public:
    PrefTile(state::Container& container, QString titleKey, QWidget* parent = nullptr);

    QString title() const { return _title->text(); }
    QString subtitle() const { return _subtitle->text(); }

    // As tall as its content (a push button's own hint ignores its layout), 56 at least; a wrapped
    // subtitle takes the lines it needs at the given width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    // Called last by each tile's constructor: the title and subtitle follow the texts from then on.
    void watchTexts();
    void setLeading(const QString& iconName);
    void setSubtitle(const QString& text);
    // For a row whose subtitle is a value (a name, an address, a choice): one line, cut with an
    // ellipsis at its end when it does not fit, instead of wrapped words.
    void showSubtitleAsValue();
    // For a row whose title is not in the text tree (set it in refresh()).
    void setTitle(const QString& text) {
        _title->setText(text);
        setAccessibleName(text);
    }
    // For a row without a subtitle line: the title stands in the middle of the row.
    void hideSubtitle();
    // The column of the title and the subtitle, for rows that show more under them.
    QVBoxLayout* textColumn() const { return _column; }
    // The leading icon's place, for rows that show something else there.
    QLabel* leadingIcon() const { return _icon; }
    const Translations* texts() const { return _texts.get(); }
    virtual void refresh() = 0;

    state::Container& _container;

private:
    // The texts of the column start at the reading start of the row, whatever their own direction.
    void alignTexts();

    QString _titleKey;
    std::shared_ptr<const Translations> _texts;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    ui::ElidedLabel* _value = nullptr;  // the subtitle's one line, for a row that shows a value
    QVBoxLayout* _column = nullptr;
};

}  // namespace zarvo
