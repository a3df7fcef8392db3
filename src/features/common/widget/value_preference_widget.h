#pragma once

#include "features/common/widget/preference_tiles.h"

namespace zarvo {

// A value typed in the input dialog. What comes back (after the validator, when given) is turned
// into a value by `converter` (for a text preference, without one, the text itself) and written;
// no value (cancel, reset, a refused text, a conversion that yields nothing) changes nothing.
template <class T, class P = T>
class ValuePreferenceWidget final : public PrefTile {
public:
    struct Options {
        QString titleKey;
        QString icon;
        // The subtitle; without it the value's plain text form.
        ValuePresenter<T> presenter;
        // The input's starting text; without it the value's plain text form.
        std::function<QString(const T&)> formatter;
        std::function<bool(const QString&)> validator;
        std::function<std::optional<T>(const QString&)> converter;
        bool digitsOnly = false;
        // Shown at the end of the row (it takes its own taps).
        QWidget* trailing = nullptr;
    };

    ValuePreferenceWidget(state::Container& container, const PreferenceProvider<T, P>& preference, Options options,
                          QWidget* parent = nullptr)
        : PrefTile(container, options.titleKey, parent), _preference(&preference), _options(std::move(options)) {
        setLeading(_options.icon);
        showSubtitleAsValue();
        if (_options.trailing) {
            _options.trailing->setParent(this);
            layout()->addWidget(_options.trailing);
        }
        state::observe(this, container, preference, [this](const auto&, const auto&) { refresh(); });
        connect(this, &QPushButton::clicked, this, [this] { startDetached(edit()); });
        watchTexts();
    }

    QCoro::Task<> edit() {
        state::Container& container = _container;
        const auto dialogs = container.read(ui::dialogNotifierProvider);
        const auto notifier = container.notifier(*_preference);
        const Options options = _options;
        const T current = container.read(*_preference);
        ui::SettingInputArgs<QString> args;
        args.validator = options.validator;
        args.digitsOnly = options.digitsOnly;
        if (const auto& values = notifier->possibleValues()) {
            QList<QString> texts;
            for (const T& value : *values) texts.append(ui::settingValueText(value));
            args.possibleValues = texts;
        }
        const QString start = options.formatter ? options.formatter(current) : plainText(current);
        auto editing = dialogs->template showSettingInput<QString>(ui::textAt(*dialogs->texts(), options.titleKey), start,
                                                                   [notifier] { notifier->reset(); }, std::move(args));
        const std::optional<QString> entered = co_await editing;
        if (!entered) co_return;
        std::optional<T> value;
        if (options.converter)
            value = options.converter(*entered);
        else if constexpr (std::is_same_v<T, QString>)
            value = *entered;
        if (value) notifier->update(*value);
    }

protected:
    void refresh() override {
        if (!texts()) return;
        const T& value = _container.read(*_preference);
        setSubtitle(_options.presenter ? _options.presenter(value, *texts()) : plainText(value));
    }

private:
    static QString plainText(const T& value) {
        if constexpr (requires { ui::settingValueText(value); })
            return ui::settingValueText(value);
        else
            return {};
    }

    const PreferenceProvider<T, P>* _preference;
    Options _options;
};

}  // namespace zarvo
