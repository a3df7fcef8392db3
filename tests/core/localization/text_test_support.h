#pragma once

#include "core/localization/translations_loader.h"

#include <gtest/gtest.h>

namespace zarvo::test {

// The test data of languages other than English.
inline const QString kTextFixtures = QStringLiteral(ZARVO_TEST_FIXTURES "/i18n");

// A new tree of `locale`, languages read from `dir`; null (and a test failure) when it fails.
inline std::shared_ptr<const Translations> loadTree(AppLocale locale, const QString& dir = kTextFixtures) {
    auto tree = loadTranslations(locale, dir);
    EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error().message.toStdString());
    return tree ? *tree : nullptr;
}

// The text of a dotted key, or "<none>" when the lookup gives no text.
inline QString textOf(const Translations& t, QStringView key) {
    const auto value = t[key];
    if (!value || !std::holds_alternative<QString>(*value)) return QStringLiteral("<none>");
    return std::get<QString>(*value);
}

// Expects the text of each dotted key; "<none>" for a key that gives no text.
inline void expectTexts(const Translations& t, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    for (const auto& [key, text] : rows) {
        SCOPED_TRACE(QString::fromUtf16(key).toStdString());
        EXPECT_EQ(textOf(t, QString::fromUtf16(key)), QString::fromUtf16(text));
    }
}

}  // namespace zarvo::test
