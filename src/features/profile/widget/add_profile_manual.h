#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QSlider;

namespace zarvo {
namespace ui {
class HeightReveal;
}

class CustomTextFormField;

// The manual page: name, URL, the automatic-update switch with the interval slider, and Add. The
// form lives as long as the page.
class AddProfileManual final : public QWidget {
    Q_OBJECT
public:
    AddProfileManual(state::Container& container, std::shared_ptr<const Translations> texts, QWidget* parent = nullptr);

    CustomTextFormField* name() const { return _name; }
    CustomTextFormField* url() const { return _url; }
    QCheckBox* disableAutoUpdate() const { return _disable; }
    QSlider* slider() const { return _slider; }
    QLabel* intervalText() const { return _intervalText; }
    QWidget* intervalBlock() const { return _intervalBlock; }
    // Validates and, when the form is valid, adds the subscription.
    void add();

private:
    void showInterval(bool shown);

    state::Container& _container;
    std::shared_ptr<const Translations> _texts;
    CustomTextFormField* _name = nullptr;
    CustomTextFormField* _url = nullptr;
    QCheckBox* _disable = nullptr;
    QWidget* _intervalBlock = nullptr;
    ui::HeightReveal* _intervalReveal = nullptr;
    QLabel* _intervalText = nullptr;
    QSlider* _slider = nullptr;
};

}  // namespace zarvo
