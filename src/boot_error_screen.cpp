/*
 * Builds a window that shows a start-up error with fixed texts, needing neither the container nor
 * the translations. The constructor stacks three labels made by makeText in one column inside a
 * scroll area that fills the window. Nothing changes the texts afterwards.
 */
#include "boot_error_screen.h"

#include "ui/theme/theme.h"

#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zarvo {

namespace {
QLabel* makeText(const QString& text, const QString& objectName, int points, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // Errors and traces can contain angle brackets, as in template names, which Qt might otherwise
    // take for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
}  // namespace

BootErrorScreen::BootErrorScreen(const QString& error, const QString& stackTrace, QWidget* parent) : QWidget(parent) {
    // StartupController compares this name to tell the error screen from the app view, so the two
    // must change together.
    setObjectName(QStringLiteral("bootError"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(QStringLiteral("Zarvo"));
    setAutoFillBackground(true);
    // Shown when start-up failed, before or without the app's theme: its own fixed style sheet.
    setStyleSheet(ui::bootErrorStyleSheet());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport, so that long lines wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("bootErrorContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(makeText(QStringLiteral("Зарво — ошибка запуска"), QStringLiteral("bootErrorTitle"), 20, true, content));
    layout->addWidget(makeText(error, QStringLiteral("bootErrorText"), 14, false, content));
    layout->addWidget(makeText(stackTrace, QStringLiteral("bootErrorStack"), 11, false, content));
    layout->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    resize(900, 640);
}

}  // namespace zarvo
