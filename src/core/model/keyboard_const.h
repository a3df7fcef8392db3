#pragma once

#include <Qt>

#include <QSet>

namespace zarvo::KeyboardConst {

// Key sets tested by the key handlers of the adaptive layout, dialogs and pages.
inline const QSet<int> horizontalArrows{Qt::Key_Left, Qt::Key_Right};
inline const QSet<int> verticalArrows{Qt::Key_Up, Qt::Key_Down};
inline const QSet<int> select{Qt::Key_Select, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Tab};

}  // namespace zarvo::KeyboardConst
