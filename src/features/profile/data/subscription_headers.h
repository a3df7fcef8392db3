#pragma once

#include "features/profile/model/profile_entity.h"
#include "features/profile/model/subscription_info.h"

#include <QString>

#include <expected>
#include <optional>

namespace zarvo::subscription_headers {

// Subscription header values. Each reader gives none when the value sets nothing, and an error
// text when the value is malformed; the parser logs such a value and goes on without it.

// A total of 0 or none: 1000 × 2^40 + 1 bytes.
inline constexpr qint64 defaultTotal = 1'099'511'627'776'001LL;
// An expiry of 0 or none, in seconds after the Unix epoch.
inline constexpr qint64 defaultExpireSeconds = 92'233'720'368LL;

// The header lines among the first 10 lines of the content (decoded first when it is Base64): a
// line that begins with "#" or "//" and holds a ":" gives the lower-case name before the ":" and
// the trimmed value after it; a later line with the same name wins.
ProfileHeaders fromContent(const QString& content);
// The same from the content's bytes (UTF-8), without making the text of the whole content.
ProfileHeaders fromContentBytes(QByteArrayView bytes);

// The response's headers with the content's added where the response lacks them, kept to the
// recognised names whose value is present and not empty, in the merged order.
ProfileHeaders mergeAndValidate(const ProfileHeaders& contentHeaders, const ProfileHeaders& remoteHeaders);

// "upload=1; download=2; total=3; expire=4": upload and download must give numbers, and total and
// expire must be named; otherwise none. A value that is not a number counts as missing. Empty
// parts (a closing ";") are skipped; a part without "=" is skipped and named in `problems`; an
// expiry out of the range of dates gives none and is named in `problems`.
std::optional<SubscriptionInfo> subscriptionInfo(const QString& value, QStringList& problems);

// "profile-title": a "base64:" value decoded (its Base64 must hold UTF-8 text), any other value
// trimmed.
std::expected<QString, QString> profileTitle(const QString& value);

// "profile-update-interval": a whole number of hours.
std::expected<qint64, QString> updateIntervalHours(const QString& value);

// The file name that "content-disposition" gives, or the empty text.
QString contentDispositionFileName(const QString& value);

}  // namespace zarvo::subscription_headers
