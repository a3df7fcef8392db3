#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>

namespace zarvo {

// The interface languages, in their fixed order (the index is the position).
enum class AppLocale { en, ar, es, fa, fr, id, ptBr, ru, tr, zhCn, zhTw };

inline constexpr std::array<AppLocale, 11> kAppLocales = {
    AppLocale::en, AppLocale::ar, AppLocale::es,   AppLocale::fa,   AppLocale::fr,  AppLocale::id,
    AppLocale::ptBr, AppLocale::ru, AppLocale::tr, AppLocale::zhCn, AppLocale::zhTw};

int appLocaleIndex(AppLocale locale);
// The value's name ("ptBr"), as stored in the preferences.
QString appLocaleName(AppLocale locale);
std::optional<AppLocale> appLocaleFromName(QStringView name);
// "AppLocale." followed by the name.
QString toString(AppLocale locale);
QString languageCode(AppLocale locale);
std::optional<QString> countryCode(AppLocale locale);
// The locale of the language code and the country code alone.
QLocale toQLocale(AppLocale locale);
// The language's own display name ("Français", "中文 (台湾)"); fixed, not translated.
QString localeName(AppLocale locale);
// The name of the value's text data file, without extension ("pt_BR").
QString textDataName(AppLocale locale);

// The font family of the Persian interface (Debian package fonts-noto-ui-core): it shapes
// Persian letters and honours the zero-width non-joiner.
inline constexpr char16_t kPersianFontFamily[] = u"Noto Sans Arabic UI";
// The font family of the interface in a language: the Persian font for `fa`, the empty text (the
// toolkit's default font) for every other language.
QString fontFamily(AppLocale locale);

// A system locale as its codes. Empty parts are absent.
struct LocaleCodes {
    QString language;
    QString script;
    QString country;
};

// Splits a tag such as "zh-Hant-TW", "pt_BR.UTF-8" or "de" into its codes and replaces deprecated
// language and country codes by their current ones.
LocaleCodes parseLocaleTag(QStringView tag);

class AppLocaleUtils {
public:
    static const AppLocaleUtils& instance();

    AppLocale baseLocale() const { return AppLocale::en; }
    const std::array<AppLocale, 11>& locales() const { return kAppLocales; }
    // The locales of the eleven values, in order.
    QList<QLocale> supportedLocales() const;

    // The value that best matches the system locale; at worst `en`.
    AppLocale findDeviceLocale() const;
    static AppLocale matchLocale(const LocaleCodes& codes);

private:
    AppLocaleUtils() = default;
};

}  // namespace zarvo
