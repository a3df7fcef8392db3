#pragma once

// The rows of the proxy information dialog for one outbound, as data: which rows show, their
// label keys, their value texts and the map address of the exit location.

#include "v2/tcore/core.pb.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zarvo {

struct OutboundInfoRow {
    QString labelKey;           // dotted key of the label in the text tree
    QString value;              // shown as it is, selectable
    std::optional<QUrl> link;   // opened when the value is tapped

    bool operator==(const OutboundInfoRow&) const = default;
};

// The rows that show, in order: the outbound's own rows, the exit-address block, then traffic,
// flags, port and host. A row whose value is empty, "0" or "0.0, 0.0" is left out.
QList<OutboundInfoRow> outboundInfoRows(const tcore::OutboundInfo& info);

// A byte count in binary units with the unit's fixed decimals: "0 B" below one byte, whole
// numbers for B and KB, one decimal for MB, three for GB and TB (the largest unit).
QString formatBytes(qint64 bytes);

// A real number in the shortest decimal form that reads back as the same value, always with a
// decimal point ("0.0", "35.6892", "-122.4").
QString shortestReal(double value);

// The web map centred on the coordinates.
QUrl mapAddress(double latitude, double longitude);

}  // namespace zarvo
