#include "ui/custom_toast.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zarvo {

namespace {
// Glyphs standing for the icon font's error and success icons.
constexpr char16_t errorGlyph[] = u"\u26A0";
constexpr char16_t successGlyph[] = u"\u2713";

// The icon's colour comes from the app's style sheet, by its kind.
QString alertName(AlertType type) {
    switch (type) {
    case AlertType::error: return QStringLiteral("error");
    case AlertType::success: return QStringLiteral("success");
    case AlertType::info: break;
    }
    return QStringLiteral("info");
}
}  // namespace

CustomToast CustomToast::error(QString message) {
    return CustomToast{std::move(message), AlertType::error, QString::fromUtf16(errorGlyph), std::chrono::seconds(5)};
}

CustomToast CustomToast::success(QString message) {
    return CustomToast{std::move(message), AlertType::success, QString::fromUtf16(successGlyph), std::chrono::seconds(3)};
}

CustomToastView::CustomToastView(const CustomToast& toast, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("customToast"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("role", QStringLiteral("toast"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->setSizeConstraint(QLayout::SetMinimumSize);
    _icon = new QLabel(toast.icon, this);
    _icon->setObjectName(QStringLiteral("customToastIcon"));
    _icon->setTextFormat(Qt::PlainText);
    _icon->setProperty("alert", alertName(toast.type));
    _message = new QLabel(toast.message, this);
    _message->setObjectName(QStringLiteral("customToastMessage"));
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    row->addWidget(_icon);
    row->addWidget(_message, 1);
}

QSize CustomToastView::sizeHint() const {
    // As wide as the message on one line; the notice layer narrows it (the message then wraps).
    const QMargins m = layout()->contentsMargins() + contentsMargins();
    const int w = m.left() + _icon->sizeHint().width() + layout()->spacing() +
                  _message->fontMetrics().horizontalAdvance(_message->text()) + 4 + m.right() + 2 * frameWidth();
    return {w, heightForWidth(w)};
}

}  // namespace zarvo
