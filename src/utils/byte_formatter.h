#pragma once

#include <QString>
#include <QtGlobal>

namespace zarvo {

// Byte counts as short texts in binary units, written as en_US does whatever the interface
// language: at most two decimals, no grouping, the unit right after the number (1.5KiB).
struct ByteFormatter {
    // In the largest unit (B, KiB ... YiB) in which the count is at least 1; B below one byte.
    static QString size(qint64 bytes);
    // Always in GiB.
    static QString sizeGB(qint64 bytes);
    // sizeGB(used), " / ", sizeGB(total).
    static QString sizeOf(qint64 used, qint64 total);
};

}  // namespace zarvo
