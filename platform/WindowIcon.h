#pragma once
// The window icon of our programs: the "MAINICON" icon group of the program's
// own resources (the resource block at the end of its image).
#include "platform/PeResources.h"

#include <QByteArray>
#include <QIcon>
#include <QString>

namespace ff::platform {

// The icon group and its images as an icon file (the format the image readers
// know); empty when the group is missing or damaged.
QByteArray iconFileFromGroup(const ResourceTable& resources, const ResId& group);
QIcon iconFromResources(const ResourceTable& resources, const ResId& group);
// The "MAINICON" group of the resource block that ends at imageEnd of the
// program file (imageEnd < 0: the file's end). A null icon when there is none.
QIcon loadOwnWindowIcon(const QString& programPath, int64_t imageEnd = -1);
// "<w>x<h> <sha256 of the ARGB32 pixels>" of the icon's largest image, or
// "none" for a null icon. Used by scripted runs to report the icon shown.
QByteArray iconFingerprint(const QIcon& icon);
QByteArray imageFingerprint(const QImage& image);

} // namespace ff::platform
