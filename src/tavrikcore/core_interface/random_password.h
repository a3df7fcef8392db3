#pragma once

#include <QString>

namespace zarvo {

// A text of `length` characters, each drawn independently and uniformly from a-z, A-Z and 0-9 by
// the operating system's cryptographic random generator.
QString generateRandomPassword(int length);

}  // namespace zarvo
