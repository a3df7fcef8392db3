#include "ui/sliver_error_body_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zarvo {

SliverErrorBodyPlaceholder::SliverErrorBodyPlaceholder(const QString& message, const QIcon& icon, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("errorPlaceholder"));
    auto* layout = new QVBoxLayout(this);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(32, 32));
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("errorMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace zarvo
