#pragma once

#include "features/common/widget/preference_tiles.h"

namespace zarvo {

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

}  // namespace zarvo
