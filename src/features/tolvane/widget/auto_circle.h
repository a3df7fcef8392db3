#pragma once

#include <QLabel>

namespace zarvo {

// The automatic choice's sign: a bolt on a primary-container circle `size` wide.
QLabel* autoCircle(int size, QWidget* parent);

}  // namespace zarvo
