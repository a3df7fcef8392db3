#include "ui/notice_widgets.h"

#include "core/logger/logger.h"

#include <QApplication>
#include <QMessageBox>

#include "core/state/one_shot.h"

namespace zarvo {

QCoro::Task<> MessageBoxErrorAlertService::showCustomAlertFromErr(ErrorPair pair) {
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    if (pair.message) {
        box->setWindowTitle(pair.type);
        box->setText(*pair.message);
    } else {
        box->setText(pair.type);
    }
    // Resumed from the event loop: the box deletes itself right after it finishes.
    state::OneShot<> closed;
    QObject::connect(box.data(), &QDialog::finished, [closed] { closed.set(); });
    QObject::connect(box.data(), &QObject::destroyed, [closed] { closed.set(); });
    box->open();
    co_await closed;
}

CustomToastService::CustomToastService(WindowSource window)
    : _window(window ? std::move(window) : WindowSource([] { return QApplication::activeWindow(); })) {}

void CustomToastService::showErrorToast(const QString& text) { show(CustomToast::error(text)); }

void CustomToastService::showSuccessToast(const QString& text) { show(CustomToast::success(text)); }

void CustomToastService::show(const CustomToast& toast) {
    if (_current) _current->deleteLater();
    QWidget* window = _window();
    if (!window) {
        log::Logger(QStringLiteral("CustomToastService"), log::Category::presentation)
            .warning(QStringLiteral("failed to show notification, overlay may not be ready"));
        return;
    }
    _current = toast.show(window);
}

std::vector<state::Override> noticeWidgetOverrides() {
    return {errorAlertServiceProvider.overrideWith([](state::Ref&) -> std::shared_ptr<ErrorAlertService> {
                return std::make_shared<MessageBoxErrorAlertService>();
            }),
            toastServiceProvider.overrideWith(
                [](state::Ref&) -> std::shared_ptr<ToastService> { return std::make_shared<CustomToastService>(); })};
}

}  // namespace zarvo
