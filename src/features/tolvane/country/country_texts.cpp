/*
 * Turns delays, server counts and the countries' state into short Russian texts and signal bars,
 * and computes the place of the landmark card. The functions share one reading of a delay: below 1
 * it is not measured yet, from 1 up to but excluding `kNoAnswerDelay` it is a real answer, and
 * from there on the server did not answer. A change to these ranges has to reach `measured`,
 * `pingText` and the tile subtitle together.
 */
#include "features/tolvane/country/country_texts.h"

#include <algorithm>

namespace zarvo {

namespace {

bool measured(int ms) { return ms >= 1 && ms < kNoAnswerDelay; }

// Within [low, high]; the lower bound wins when the range is empty (a tiny screen).
qreal bounded(qreal value, qreal low, qreal high) { return std::max(low, std::min(value, high)); }

}  // namespace

QString serverCountText(int count) {
    if (count == 1) return QStringLiteral("1 сервер");
    if (count > 4) return QString::number(count) + QStringLiteral(" серверов");
    return QString::number(count) + QStringLiteral(" сервера");
}

QString pingText(int ms) {
    if (ms < 1) return QStringLiteral("…");
    if (ms < kNoAnswerDelay) return QString::number(ms) + QStringLiteral(" мс");
    return QStringLiteral("нет ответа");
}

int signalLevel(int ms) {
    // Tested first, since an unmeasured 0 would otherwise pass as below 150 and show three bars.
    if (!measured(ms)) return 0;
    if (ms < 150) return 3;
    if (ms < 400) return 2;
    return 1;
}

QString countryTileSubtitle(const ZarvoCountryStat& stat) {
    QString text;
    if (!stat.country.city.isEmpty()) text = stat.country.city + QStringLiteral(" · ");
    const int total = int(stat.servers.size());
    text += serverCountText(total);
    // Counts a missing answer as a measurement too, unlike `measured`. Delays of 0, 80 and
    // `kNoAnswerDelay` give "отвечают 1 из 3"; if no server answered the line says 0, and while
    // all are 0 this part is left out.
    const bool anyMeasured = std::ranges::any_of(stat.servers, [](const ZarvoServer& s) { return s.delay > 0; });
    if (anyMeasured) {
        const auto answered = std::ranges::count_if(stat.servers, [](const ZarvoServer& s) { return measured(s.delay); });
        text += QStringLiteral(" · отвечают ") + QString::number(answered) + QStringLiteral(" из ") + QString::number(total);
    }
    return text;
}

QString autoTileSubtitle(const std::optional<ZarvoCountry>& current) {
    if (!current) return QStringLiteral("самый быстрый сервер, страна может меняться");
    return QStringLiteral("самый быстрый сервер · сейчас ") + current->flagEmoji() + QLatin1Char(' ') + current->name;
}

QString countrySettingsSubtitle(const QString& chosen) {
    if (chosen.isEmpty()) return QStringLiteral("Авто — самый быстрый сервер");
    return ZarvoCountry::byCode(chosen).name + QStringLiteral(" · сохранена, включается при каждом подключении");
}

CountryCardText countryCardText(const QString& chosen, const ZarvoCountriesState* state) {
    CountryCardText out;
    // The stored choice wins over the active country, which is used only in automatic mode and
    // when a state is there.
    const QString code = !chosen.isEmpty() ? chosen : state ? state->activeCode : QString();
    if (!code.isEmpty()) out.country = ZarvoCountry::byCode(code);
    // A non-null `entry` implies that both `state` and `out.country` are set, so the last branch
    // below can use all three unchecked.
    const ZarvoCountryStat* entry = state && out.country ? state->byCode(out.country->code) : nullptr;
    out.title = out.country ? out.country->name : QStringLiteral("Страна: авто");
    if (!state || state->countries.empty()) {
        out.status = QStringLiteral("список серверов появится после загрузки настроек");
    } else if (!out.country) {
        out.status = QStringLiteral("самый быстрый сервер · нажмите, чтобы выбрать страну");
    } else if (!entry) {
        out.status = QStringLiteral("серверов этой страны сейчас нет — выберите другую");
    } else {
        if (!out.country->city.isEmpty()) out.status = out.country->city + QStringLiteral(" · ");
        out.status += serverCountText(int(entry->servers.size())) + QStringLiteral(" · ") +
                      (state->running ? QStringLiteral("пинг через VPN") : QStringLiteral("отклик сервера"));
    }
    if (entry) out.badgeDelay = entry->bestDelay();
    return out;
}

// Worked example without insets on a 400 by 800 screen, for a flag 20 by 20 at (20, 300): the
// centre 30 less 120 gives -90, raised to 10. There is 292 above, so the card goes there with edge
// 800 - 300 + 8 = 508. With the flag's top at 100 only 92 is left above against 672 below, so the
// card goes below with edge 128.
LandmarkCardPlacement placeLandmarkCard(const QRectF& flagRect, const QSizeF& screen, const QMarginsF& insets) {
    LandmarkCardPlacement out;
    const qreal half = kLandmarkCardWidth / 2;
    // The inner max keeps the upper bound from falling under 10: a screen 200 wide would give -50,
    // and the card then starts at 10.
    out.left = bounded(flagRect.center().x() - half, 10, std::max<qreal>(10, screen.width() - kLandmarkCardWidth - 10));
    const qreal spaceAbove = flagRect.top() - insets.top() - 8;
    const qreal spaceBelow = screen.height() - insets.bottom() - flagRect.bottom() - 8;
    // With less than 195 on both sides the larger one wins, and a tie goes above.
    out.above = spaceAbove >= 195 || spaceAbove >= spaceBelow;
    if (out.above) {
        // Measured up from the screen's bottom, so the insets swap roles compared with the branch
        // below.
        out.edge = bounded(screen.height() - flagRect.top() + 8, insets.bottom() + 10, screen.height() - insets.top() - 10);
    } else {
        out.edge = bounded(flagRect.bottom() + 8, insets.top() + 10, screen.height() - insets.bottom() - 10);
    }
    return out;
}

}  // namespace zarvo
