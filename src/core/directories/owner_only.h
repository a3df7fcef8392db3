#pragma once

#include <QFileDevice>
#include <QString>

namespace zarvo::owner_only {

// The modes of what the app writes: files 0600, folders 0700.
inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kFolder = kFile | QFileDevice::ExeOwner;

// Creates the folder (and missing parents) and makes it 0700; false when it cannot. A folder that
// was open to others (an install of an earlier version) also has everything inside closed to them.
bool makeFolder(const QString& path);

// Takes the group's and others' access away from everything under `path` and from `path` itself;
// links are left alone. False when some entry could not be changed.
bool closeToOthers(const QString& path);

// Makes an existing file 0600; true when it is missing or done.
bool tightenFile(const QString& path);

}  // namespace zarvo::owner_only
