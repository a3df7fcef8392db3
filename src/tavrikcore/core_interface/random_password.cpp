/*
 * Builds a password by rejection sampling over bytes from the system generator.
 */
#include "tavrikcore/core_interface/random_password.h"

#include <QRandomGenerator>

namespace zarvo {

QString generateRandomPassword(int length) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr int kSize = sizeof(kAlphabet) - 1;      // 62
    static constexpr quint32 kLimit = 256 / kSize * kSize;  // 248: bytes at or above it are redrawn
    QString password;
    password.reserve(length);
    auto* random = QRandomGenerator::system();
    while (password.size() < length) {
        const quint32 byte = random->generate() & 0xFFu;
        // Byte 247 gives index 61, the last character. Bytes 248 to 255 would wrap to 0 to 7 and
        // favour a to h.
        if (byte < kLimit) password.append(QLatin1Char(kAlphabet[byte % kSize]));
    }
    return password;
}

}  // namespace zarvo
