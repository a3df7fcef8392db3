#pragma once

// A test double of the dialog service: it records each request and answers from a script.

#include "core/dialog/dialog_service.h"

#include <QStringList>

#include <deque>
#include <utility>
#include <vector>

namespace zarvo {

class RecordingDialogService final : public DialogService {
public:
    // The names of the operations asked for, in order ("showWarpLicense", "showConfirmation", ...).
    QStringList calls;
    // The title and message of each `showOk`.
    std::vector<std::pair<QString, QString>> oks;
    QList<ErrorPair> alerts;
    // The answers of the truth-valued operations, in order; false once they run out.
    std::deque<bool> answers;

    QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) override {
        calls.append(QStringLiteral("showCustomAlertFromErr"));
        alerts.append(std::move(pair));
        co_return;
    }
    QCoro::Task<bool> showConfirmation(QString, QString, std::optional<QString>) override {
        co_return answer(QStringLiteral("showConfirmation"));
    }
    QCoro::Task<> showOk(QString title, QString message) override {
        calls.append(QStringLiteral("showOk"));
        oks.emplace_back(std::move(title), std::move(message));
        co_return;
    }
    QCoro::Task<> showNoActiveProfile() override {
        calls.append(QStringLiteral("showNoActiveProfile"));
        co_return;
    }
    QCoro::Task<bool> showExperimentalFeatureNotice() override {
        co_return answer(QStringLiteral("showExperimentalFeatureNotice"));
    }
    QCoro::Task<bool> showWarpLicense() override { co_return answer(QStringLiteral("showWarpLicense")); }
    QCoro::Task<bool> showPsiphonLicense() override { co_return answer(QStringLiteral("showPsiphonLicense")); }
    QCoro::Task<bool> showFreeProfileConsent(QString, QString) override {
        co_return answer(QStringLiteral("showFreeProfileConsent"));
    }

private:
    bool answer(const QString& call) {
        calls.append(call);
        if (answers.empty()) return false;
        const bool value = answers.front();
        answers.pop_front();
        return value;
    }
};

}  // namespace zarvo
