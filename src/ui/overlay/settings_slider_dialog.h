/*
 * Declares a framed dialog that holds a double next to a slider and an indicator label, with the
 * caller's function turning such a value into its text.
 */
#pragma once

// A setting's number on a slider; closes with its value (a double).

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>

#include <functional>

class QLabel;
class QSlider;

namespace zarvo::ui {

class SettingsSliderDialog final : public DialogFrame {
    Q_OBJECT
public:
    SettingsSliderDialog(QString title, double value, std::function<void()> resetAction,
                         std::function<QString(double)> label, const Translations& texts, QWidget* parent = nullptr);

    QSlider* slider() const { return _slider; }
    double value() const { return _value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setValue(double value);

    std::function<QString(double)> _label;
    // A QSlider stores only int positions, so the double is kept here separately.
    double _value = 0;
    QSlider* _slider = nullptr;
    QLabel* _indicator = nullptr;
};

}  // namespace zarvo::ui
