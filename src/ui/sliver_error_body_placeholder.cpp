/*
 * Builds a column of an icon label over a wrapping text label, and keeps the text label so that
 * the message can be read and replaced in place.
 */
#include "ui/sliver_error_body_placeholder.h"

#include "ui/theme/icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

SliverErrorBodyPlaceholder::SliverErrorBodyPlaceholder(const QString& message, const QString& icon, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("errorPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("errorIcon"));
    iconLabel->setAlignment(Qt::AlignCenter);
    ui::setLiveIcon(iconLabel, {icon, {}, QPalette::WindowText, 48});
    _text = new QLabel(message, this);
    _text->setObjectName(QStringLiteral("errorText"));
    // Markup in a message is shown as written instead of being interpreted.
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignCenter);
    // This stretch and the one at the end share the spare height equally.
    layout->addStretch();
    layout->addWidget(iconLabel);
    layout->addSpacing(16);
    layout->addWidget(_text);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString SliverErrorBodyPlaceholder::message() const { return _text->text(); }

void SliverErrorBodyPlaceholder::setMessage(const QString& message) { _text->setText(message); }

}  // namespace zarvo
