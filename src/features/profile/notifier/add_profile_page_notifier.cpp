/*
 * Holds what the add form needs besides its page state: building the override from the form's
 * fields and reading a chosen file as text.
 */
#include "features/profile/notifier/add_profile_page_notifier.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>

namespace zarvo {

const state::NotifierProvider<AddProfilePageNotifier> addProfilePageNotifierProvider(
    QStringLiteral("addProfilePageNotifierProvider"), state::Lifetime::autoDispose);

UserOverride manualUserOverride(const QString& name, bool disableAutoUpdate, double sliderHours) {
    // Truncated before the comparison: 0.9 becomes 0 and gives no interval, 5.7 gives 5. The value
    // must be finite and fit a qint64.
    const auto hours = static_cast<qint64>(std::trunc(sliderHours));
    return UserOverride{.version = 1,
                        .name = name.trimmed(),
                        .isAutoUpdateDisable = disableAutoUpdate,
                        .updateInterval = hours < 1 ? std::nullopt : std::optional<qint64>(hours)};
}

std::expected<QString, QString> readProfileTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(file.errorString());
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file an error; otherwise the decoder
    // would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::unexpected(QStringLiteral("the file is not UTF-8 text"));
    return text;
}

}  // namespace zarvo
