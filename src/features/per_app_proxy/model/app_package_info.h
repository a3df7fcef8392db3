#pragma once

#include <QByteArray>
#include <QString>

namespace zarvo {

// One installed application of the per-app list.
struct AppPackageInfo {
    QString packageName;
    QString name;
    QByteArray icon;  // encoded image, empty when there is none
    bool isSystemApp = false;

    bool operator==(const AppPackageInfo&) const = default;
};

}  // namespace zarvo
