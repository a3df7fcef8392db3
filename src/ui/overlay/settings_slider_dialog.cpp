/*
 * Lets the user pick a number on a slider with a fixed set of stops, showing the current value as
 * text above it. The exact value is held apart from the slider's integer position: moving the
 * thumb converts the stop to a value, stores it and updates the text, and OK closes with the
 * stored value.
 */
#include "ui/overlay/settings_slider_dialog.h"

#include "ui/overlay/dialog_parts.h"
#include "ui/overlay/setting_dialog_parts.h"
#include "ui/overlay/setting_dialog_values.h"
#include "ui/overlay/toolkit_labels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace zarvo::ui {

using namespace setting_dialog_parts;
using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;

SettingsSliderDialog::SettingsSliderDialog(QString title, double value, std::function<void()> resetAction,
                                           std::function<QString(double)> label, const Translations& texts,
                                           QWidget* parent)
    : DialogFrame(parent), _label(std::move(label)) {
    setObjectName(QStringLiteral("settingsSliderDialog"));
    setTitle(title);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(this, &layout);
    layout->setSpacing(8);
    _indicator = new QLabel(body);
    _indicator->setObjectName(QStringLiteral("valueIndicator"));
    _indicator->setTextFormat(Qt::PlainText);
    _indicator->setAlignment(Qt::AlignCenter);
    layout->addWidget(_indicator);
    _slider = new QSlider(Qt::Horizontal, body);
    _slider->setObjectName(QStringLiteral("slider"));
    _slider->setRange(0, SliderScale::divisions);
    _slider->setSingleStep(1);
    _slider->setPageStep(1);
    _slider->setMinimumHeight(kRowHeight);
    // Must come before valueChanged is connected. Otherwise placing the thumb would replace a
    // value lying between two stops with the stop's own value.
    _slider->setValue(SliderScale::stopOf(value));
    _slider->installEventFilter(this);
    setFocusProxy(_slider);
    // The thumb stands at the nearest stop; the value stays as given until the slider moves.
    connect(_slider, &QSlider::valueChanged, this, [this](int stop) { setValue(SliderScale::valueAt(stop)); });
    layout->addWidget(_slider);
    // Placing the thumb did not reach setValue(), so the stored value and the text are filled in
    // here.
    setValue(value);
    setBody(body, kMinWidth, kMaxWidth);

    addResetButton(this, texts, std::move(resetAction));
    addButton(toolkitCancelLabel(), [this] { dismiss(); });
    addButton(toolkitOkLabel(), [this] { closeWith(_value); })->setObjectName(QStringLiteral("okButton"));
}

void SettingsSliderDialog::setValue(double value) {
    _value = value;
    // Without a label function the number is shown with up to six significant digits, so 1.2345678
    // reads 1.23457.
    _indicator->setText(_label ? _label(value) : QString::number(value));
}

// Up and Down would otherwise step a focused slider. Here Down moves focus to the next widget and
// Up is swallowed, while Left and Right still reach the slider and change the value.
bool SettingsSliderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _slider && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Up) return true;
    }
    return DialogFrame::eventFilter(watched, event);
}

}  // namespace zarvo::ui
