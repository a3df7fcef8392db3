#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/profile/widget/add_profile_manual.h"
#include "ui/overlay/bottom_sheet.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace zarvo {
namespace ui {
class HeightReveal;
}

class CustomTextFormField;
class FreeBtns;

// One of the three sources: an icon above a one-line label in a bordered box of the given height.
class FixBtn final : public QToolButton {
    Q_OBJECT
public:
    FixBtn(int size, const QString& label, const QString& icon, bool mobile, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Draws the icon in the primary colour of the palette of the moment.
    void paintIcon();

    QString _icon;
    bool _mobile;
};

// The add-profile sheet: the options page (Clipboard, File, Manually; the free list behind the
// "Free" switch; Help), the manual page, and the loading view with Cancel while an addition runs.
// It closes when a profile has been added. Given a URL, it starts adding it 200 ms after it first
// shows.
class AddProfileModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kUrlDelay{200};
    static constexpr int kFreeListHeight = 180;

    AddProfileModal(state::Container& container, std::optional<QString> url, QWidget* parent = nullptr);
    ~AddProfileModal() override;

    const std::optional<QString>& url() const { return _url; }

    // The page on show: the options, the manual form or the loading view.
    QWidget* currentPage() const;
    QWidget* optionsPage() const { return _options; }
    AddProfileManual* manualPage() const { return _manual; }
    QWidget* loadingView() const { return _loading; }
    FreeBtns* freeList() const { return _free; }

    // The source buttons' size: a third of the width left by four 16-pixel gaps.
    static int buttonSize(int width) { return (width - 4 * 16) / 3; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeOptions();
    void render();
    void setFreeShown(bool shown);
    void pickFile();

    state::Container& _container;
    std::optional<QString> _url;
    std::shared_ptr<const Translations> _texts;
    QStackedWidget* _pages = nullptr;
    QWidget* _options = nullptr;
    QWidget* _fixBtns = nullptr;
    QWidget* _freeSlot = nullptr;
    QVBoxLayout* _freeColumn = nullptr;
    FreeBtns* _free = nullptr;
    QPointer<AddProfileManual> _manual;
    QWidget* _loading = nullptr;
    bool _loadingAtFirstBuild = false;
    bool _shownOnce = false;
    bool _closing = false;
};

}  // namespace zarvo
