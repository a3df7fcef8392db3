/*
 * Masks an address by its separator: a dot is looked for first, then a colon, and text with
 * neither gets a fixed mask.
 */
#include "utils/obscure_ip.h"

#include <QStringList>

namespace zarvo {

QString obscureIp(const QString& text) {
    if (text.contains(QLatin1Char('.'))) {
        const QStringList parts = text.split(QLatin1Char('.'));
        return parts.first() + QStringLiteral(".*.*.") + parts.last();
    }
    if (text.contains(QLatin1Char(':'))) {
        QStringList groups = text.split(QLatin1Char(':'));
        // Each mask keeps its group's length and an empty group stays empty, so "2001:db8::1"
        // becomes "2001:***::*".
        for (qsizetype i = 1; i < groups.size(); ++i) groups[i] = QString(groups[i].size(), QLatin1Char('*'));
        return groups.join(QLatin1Char(':'));
    }
    return QStringLiteral("*.*.*.*");
}

}  // namespace zarvo
