#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/profile/model/free_profile.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace zarvo {

// One entry of the free list: its title with the badges of the features it needs, and its tags
// in one bouncing line, in a bordered box. A click or Enter/Space taps it.
class FreeBtn final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 72;

    FreeBtn(const FreeProfile& profile, const QString& languageCode, const Translations* texts, std::function<void()> onTap,
            QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _onTap;
};

// The free list as a grid inside the add sheet: a spinner while it downloads, "Failed to load",
// the text that nothing was found (for the region, when the list has entries for others), or
// every entry of the list, in two columns on windows wider than 456 pixels. Tapping an entry asks
// for its consent and adds it.
class FreeBtns final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnsAbove = 456;

    explicit FreeBtns(state::Container& container, QWidget* parent = nullptr);

    int columns() const { return _columns; }
    // The text shown in place of the grid (empty while the grid or the spinner shows).
    QString message() const;
    const std::vector<FreeBtn*>& buttons() const { return _buttons; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void placeButtons();
    int wantedColumns() const;

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    QString _language = QStringLiteral("en");
    QStackedWidget* _body = nullptr;
    QWidget* _spinner = nullptr;
    QLabel* _message = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _grid = nullptr;
    QGridLayout* _gridLayout = nullptr;
    std::vector<FreeBtn*> _buttons;
    int _columns = 1;
};

}  // namespace zarvo
