#pragma once

// The rows that every settings page is built from. Each shows one preference and writes a change
// at once through the preference's notifier; a value the preference refuses is not stored, so the
// row keeps showing the old one.
// - `ChoicePreferenceWidget`: one value out of a fixed list, picked in the picker dialog;
// - `ValuePreferenceWidget`: a value typed in the input dialog;
// - `SwitchPreferenceWidget`: an on/off switch bound to a truth-valued preference.
// The dialogs offer the preference's reset.

#include "core/localization/translations.h"
#include "core/preferences/preferences_notifier.h"
#include "core/state/view_subscription.h"
#include "features/common/widget/pref_tile.h"
#include "features/common/widget/ip_country_flag.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include <functional>
#include <optional>

namespace zarvo {

// The country code that ends `title` in parentheses ("Iran (ir)" gives "ir"); none for an empty
// text or one without such an ending.
std::optional<QString> countryCodeOfTitle(const QString& title);

// The round flag of the country named at the end of `title`, `size` wide, with no inset; none when
// the title names no country.
IPCountryFlag* flagByTitle(const QString& title, int size = 32, QWidget* parent = nullptr);

// The text of a value for a row: a function of the value and the current texts.
template <class T>
using ValuePresenter = std::function<QString(const T&, const Translations&)>;

// One value out of `choices`. A tap opens the picker; a choice is written to the preference (when
// `writeToPreference`), then handed to `onChanged`. Cancel, reset and dismissal change nothing more.
template <class T, class P = T>
class ChoicePreferenceWidget final : public PrefTile {
public:
    struct Options {
        QString titleKey;
        QString icon;
        QList<T> choices;
        ValuePresenter<T> presenter;
        // Shows the flag of the country named in the presented value (40 wide), and in the picker.
        bool showFlag = false;
        bool writeToPreference = true;
        std::function<void(const T&)> onChanged;
    };

    ChoicePreferenceWidget(state::Container& container, const PreferenceProvider<T, P>& preference, Options options,
                           QWidget* parent = nullptr)
        : PrefTile(container, options.titleKey, parent), _preference(&preference), _options(std::move(options)) {
        setLeading(_options.icon);
        showSubtitleAsValue();
        if (_options.showFlag) {
            _flag = new IPCountryFlag(QString(), 40, 0, std::nullopt, this);
            _flag->setObjectName(QStringLiteral("flag"));
            _flag->setAttribute(Qt::WA_TransparentForMouseEvents);
            _flag->hide();
            layout()->addWidget(_flag);
        }
        state::observe(this, container, preference, [this](const auto&, const auto&) { refresh(); });
        connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
        watchTexts();
    }

    // The flag at the end (none unless `showFlag`).
    IPCountryFlag* flag() const { return _flag; }

    QCoro::Task<> pick() {
        state::Container& container = _container;
        const auto dialogs = container.read(ui::dialogNotifierProvider);
        const auto texts = dialogs->texts();
        const auto notifier = container.notifier(*_preference);
        const Options options = _options;
        const ValuePresenter<T> presenter = options.presenter;
        auto picking = dialogs->template showSettingPicker<T>(
            ui::textAt(*texts, options.titleKey), options.choices, container.read(*_preference),
            [texts, presenter](const T& value) { return presenter(value, *texts); }, [notifier] { notifier->reset(); },
            options.showFlag);
        const std::optional<T> chosen = co_await picking;
        if (!chosen) co_return;
        if (options.writeToPreference) notifier->update(*chosen);
        if (options.onChanged) options.onChanged(*chosen);
    }

protected:
    void refresh() override {
        if (!texts()) return;
        const QString shown = _options.presenter(_container.read(*_preference), *texts());
        setSubtitle(shown);
        if (!_flag) return;
        const auto code = countryCodeOfTitle(shown);
        _flag->setVisible(code.has_value());
        if (code) _flag->setCountry(*code, std::nullopt);
    }

private:
    const PreferenceProvider<T, P>* _preference;
    Options _options;
    IPCountryFlag* _flag = nullptr;
};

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

// An on/off switch bound to a truth-valued preference: it shows the stored value and writes a change
// at once.
class SwitchPreferenceWidget final : public QCheckBox {
    Q_OBJECT
public:
    SwitchPreferenceWidget(state::Container& container, const PreferenceProvider<bool>& preference,
                           QWidget* parent = nullptr);
};

}  // namespace zarvo
