#pragma once

#include <Qt>

#include <QString>

#include <optional>

namespace zarvo {

// Right to left when the text's first strong character is right to left, else left to right.
Qt::LayoutDirection textDirection(const QString& text);

// No direction of its own for an empty field, else the direction of its text.
std::optional<Qt::LayoutDirection> fieldTextDirection(const QString& text);

}  // namespace zarvo
