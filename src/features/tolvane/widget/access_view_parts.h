#pragma once

// What the edition's access views share: the bot's links and the buttons with an icon.

#include <QString>

class QPushButton;
class QWidget;

namespace zarvo {

// Opens a link of the service's bot in its outside application.
void openBotLink(const QString& link);

namespace access_parts {

// A button with a live icon in the colour on the primary tone.
QPushButton* iconButton(QWidget* parent, const QString& objectName, const QString& text, const QString& icon);

}  // namespace access_parts

}  // namespace zarvo
