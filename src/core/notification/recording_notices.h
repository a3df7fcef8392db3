#pragma once

// Test doubles of the notice services: they record what they were asked to show.

#include "core/notification/notice_services.h"

#include <QList>

namespace zarvo {

class RecordingErrorAlertService final : public ErrorAlertService {
public:
    QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) override {
        alerts.append(std::move(pair));
        co_return;
    }
    QList<ErrorPair> alerts;
};

class RecordingToastService final : public ToastService {
public:
    void showErrorToast(const QString& text) override { errors.append(text); }
    void showSuccessToast(const QString& text) override { successes.append(text); }
    void showInfoToastFor(const QString& text, std::chrono::milliseconds) override { infos.append(text); }
    QStringList errors;
    QStringList successes;
    QStringList infos;
};

}  // namespace zarvo
