#include "boot_error_screen.h"

#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zarvo {

namespace {
QLabel* makeText(const QString& text, const QString& objectName, const QString& color, int points, bool bold,
                 QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}
}  // namespace

BootErrorScreen::BootErrorScreen(const QString& error, const QString& stackTrace, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bootError"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(QStringLiteral("Zarvo"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#bootError, #bootErrorContent { background-color: #121212; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("bootErrorContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(makeText(QStringLiteral("Зарво — ошибка запуска"), QStringLiteral("bootErrorTitle"),
                               QStringLiteral("#ffffff"), 20, true, content));
    layout->addWidget(makeText(error, QStringLiteral("bootErrorText"), QStringLiteral("#ff8a80"), 14, false, content));
    layout->addWidget(makeText(stackTrace, QStringLiteral("bootErrorStack"), QStringLiteral("#9e9e9e"), 11, false, content));
    layout->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    resize(900, 640);
}

}  // namespace zarvo
