/*
 * Builds the update alert and turns the pressed button into an UpdateAlert::Answer. The answer
 * travels as an int: a button closes the dialog with it, the dialog notifier hands it back, and
 * the static show() casts it to the enum again.
 */
#include "features/app_update/widget/update_alert_dialog.h"

#include "ui/overlay/dialog_notifier.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo {

UpdateAlertDialog::UpdateAlertDialog(const QString& running, const QString& offered, const Translations& texts, QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("updateAlertDialog"));
    const auto& t = texts.dialogs().newVersion();
    setTitle(t.title());
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString& line : {t.msg(), t.currentVersion() + running, t.newVersion() + offered}) {
        auto* label = new QLabel(line);
        // The offered version comes from the feed, so plain text keeps any markup in it from being
        // rendered.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    setBody(body, 280, 560, true);
    // The int here must match the type in `show<int>` below. The button handlers capture `answer`
    // by value, because this local is gone when the constructor returns.
    const auto answer = [this](UpdateAlert::Answer a) { closeWith(QVariant::fromValue(int(a))); };
    // The object names stay the same in every language, unlike the button texts.
    addButton(texts.common().ignore(), [answer] { answer(UpdateAlert::Answer::ignore); })->setObjectName(QStringLiteral("ignore"));
    addButton(texts.common().later(), [answer] { answer(UpdateAlert::Answer::later); })->setObjectName(QStringLiteral("later"));
    addButton(t.updateNow(), [answer] { answer(UpdateAlert::Answer::updateNow); })->setObjectName(QStringLiteral("updateNow"));
}

// The arguments are taken by value, so the dialog notifier stays alive while the coroutine waits
// for the answer.
QCoro::Task<std::optional<UpdateAlert::Answer>> UpdateAlertDialog::show(std::shared_ptr<ui::DialogNotifier> dialogs,
                                                                        QString running, AppcastItem release) {
    auto shown = dialogs->show<int>(new UpdateAlertDialog(running, release.version, *dialogs->texts()));
    const std::optional<int> chosen = co_await shown;
    // Closing without a button gives none, which UpdateAlert::run() handles like "Later".
    if (!chosen) co_return std::nullopt;
    co_return static_cast<UpdateAlert::Answer>(*chosen);
}

}  // namespace zarvo
