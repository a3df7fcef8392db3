#pragma once

// The one way to open a modal dialog: each operation builds its dialog, shows it on the window's
// overlay layer and completes with the dialog's result when it closes. With no overlay layer yet
// it completes at once with no value (false for the truth-valued operations) and shows nothing.
//
// Dialogs whose content belongs to a feature are opened by that feature's views through `show`
// (the proxy information dialog, the profile sort dialog, ...).

#include "core/dialog/dialog_service.h"
#include "core/localization/translations.h"
#include "core/preferences/actions_at_closing.h"
#include "core/preferences/preferences_notifier.h"
#include "core/state/container.h"
#include "ui/overlay/window_closing_dialog.h"
#include "ui/overlay/overlay_layer.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace zarvo::ui {

class OverlayPanel;

// The named arguments of the input setting dialog.
template <class T>
struct SettingInputArgs {
    // The check of the text on OK (the callers pass the port check); none: no check.
    std::function<bool(const QString&)> validator;
    std::function<QString(const T&)> valueFormatter;
    bool digitsOnly = false;
    std::function<T(const QString&)> mapTo;
    std::optional<QList<T>> possibleValues;
};

class DialogNotifier final : public DialogService {
public:
    // `hasExperimentalFeatures` tells whether the option document uses experimental features (none:
    // it never does).
    explicit DialogNotifier(state::Container& container, std::function<bool()> hasExperimentalFeatures = {});

    // Shows `panel` on the overlay layer and completes with the value it closes with, as T (no
    // value when dismissed, or when the value is not a T). With no layer, `panel` is deleted and
    // the result is no value at once.
    template <class T>
    QCoro::Task<std::optional<T>> show(OverlayPanel* panel);
    QCoro::Task<std::optional<QVariant>> showPanel(OverlayPanel* panel);

    // Simple dialogs.
    QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) override;
    QCoro::Task<> showCustomAlert(std::optional<QString> title, QString message);
    QCoro::Task<bool> showConfirmation(QString title, QString message,
                                       std::optional<QString> positiveBtnTxt = std::nullopt) override;
    QCoro::Task<> showOk(QString title, QString message) override;
    QCoro::Task<> showNoActiveProfile() override;
    QCoro::Task<bool> showExperimentalFeatureNotice() override;
    QCoro::Task<bool> showFreeProfileConsent(QString consent, QString title) override;
    QCoro::Task<> showQrCode(QString data, QString message);

    // The update notice (the running version's and the release's presentation; "Update now" opens
    // the release page when it is https on the repository's host) and the window's closing dialogs.
    QCoro::Task<> showNewVersion(QString currentVersion, QString newVersion, QUrl releasePage);
    QCoro::Task<std::optional<WindowClosingChoice>> showWindowClosing();
    QCoro::Task<std::optional<ActionsAtClosing>> showActionAtClosing(ActionsAtClosing current);

    // Service consent (WARP, Psiphon).
    QCoro::Task<bool> showWarpLicense() override;
    QCoro::Task<bool> showPsiphonLicense() override;

    // Setting dialogs. The typed ones are templates over the option type (setting_dialog_ops.h).
    template <class T>
    QCoro::Task<std::optional<T>> showSettingInput(QString title, T initialValue, std::function<void()> resetAction,
                                                   SettingInputArgs<T> args = {});
    QCoro::Task<std::optional<QString>> showSettingText(QString title,
                                                        std::function<std::optional<QString>(QString)> validator,
                                                        QString value = {});
    template <class T>
    QCoro::Task<std::optional<T>> showSettingPicker(QString title, QList<T> options, T selected,
                                                    std::function<QString(const T&)> label,
                                                    std::function<void()> resetAction, bool showFlag = false);
    template <class T>
    QCoro::Task<std::optional<T>> showSettingRadio(QString title, QList<T> options, T selected, T resetValue,
                                                   QHash<QString, QString> labels);
    QCoro::Task<std::optional<double>> showSettingSlider(QString title, double value,
                                                         std::function<void()> resetAction,
                                                         std::function<QString(double)> label);
    QCoro::Task<std::optional<QStringList>> showSettingCheckbox(QString title, QStringList selected,
                                                                QHash<QString, QString> labels);

    // The text tree of the current language (English until it is loaded).
    std::shared_ptr<const Translations> texts() const;
    state::Container& container() const { return _container; }

private:
    state::Container& _container;
    std::function<bool()> _hasExperimentalFeatures;
};

// The window's dialogs, for views (kept alive).
extern const state::Provider<std::shared_ptr<DialogNotifier>> dialogNotifierProvider;

// "disable_experimental_feature_notice": the experimental-feature notice is not shown again.
extern const PreferenceProvider<bool> disableExperimentalFeatureNoticeProvider;

}  // namespace zarvo::ui

#include "ui/overlay/setting_dialog_ops.h"

namespace zarvo::ui {

template <class T>
QCoro::Task<std::optional<T>> DialogNotifier::show(OverlayPanel* panel) {
    auto shown = showPanel(panel);
    const std::optional<QVariant> value = co_await shown;
    if (!value || !value->template canConvert<T>()) co_return std::nullopt;
    co_return value->template value<T>();
}

}  // namespace zarvo::ui
