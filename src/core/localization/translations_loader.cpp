/*
 * Builds the text tree of a language from its JSON data. loadTranslations first gets the English
 * texts, since every tree falls back to them, then reads the other language's file and joins both
 * in one TextResolver that the returned tree holds. Failures travel as std::expected: the readers
 * give a plain message, and loadTranslations adds the locale to it. English has to fit the schema
 * fully, while another language may have problems, which are logged.
 */
#include "core/localization/translations_loader.h"

#include "core/localization/text_catalog.h"
#include "core/localization/text_resolver.h"
#include "core/localization/text_schema.h"

#include "core/logger/logger.h"

#include <QDir>
#include <QFile>

namespace zarvo {

namespace {

const log::Logger& textsLogger() {
    static const log::Logger logger(QStringLiteral("Translations"), log::Category::infrastructure);
    return logger;
}

std::expected<QByteArray, QString> readFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::unexpected(QStringLiteral("missing text data [") + path + QLatin1Char(']'));
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read text data [") + path + QStringLiteral("]: ") +
                               file.errorString());
    return file.readAll();
}

// A failure here means the file as a whole could not be used. Single entries that do not fit the
// schema come back as problems, and the rest of the catalog is still returned.
std::expected<std::shared_ptr<TextCatalog>, QString> readCatalog(AppLocale locale, const QString& dir) {
    const QString path = QDir(dir).filePath(textDataName(locale) + QStringLiteral(".json"));
    const auto bytes = readFile(path);
    if (!bytes) return std::unexpected(bytes.error());
    auto read = TextCatalog::read(*bytes, languageCode(locale), TextSchema::tree());
    if (!read) return std::unexpected(QStringLiteral("invalid text data [") + path + QStringLiteral("]: ") + read.error());
    for (const QString& problem : read->problems)
        textsLogger().warning(QStringLiteral("text data [") + textDataName(locale) +
                              QStringLiteral("] ignores ") + problem);
    return read->catalog;
}

// English is what the other languages fall back to, so a gap here would have nothing behind it.
// Any problem therefore fails the load, and so does a catalog that gives fewer texts than the
// schema has keys.
std::expected<std::shared_ptr<const TextCatalog>, QString> readEnglish() {
    const QString path = QDir(embeddedTextDataDir()).filePath(QStringLiteral("en.json"));
    const auto bytes = readFile(path);
    if (!bytes) return std::unexpected(bytes.error());
    const TextSchema& schema = TextSchema::tree();
    auto read = TextCatalog::read(*bytes, languageCode(AppLocale::en), schema);
    if (!read) return std::unexpected(read.error());
    if (!read->problems.isEmpty())
        return std::unexpected(QStringLiteral("the English text data does not fit the text tree: ") +
                               read->problems.join(QStringLiteral("; ")));
    if (read->catalog->givenCount() != schema.size())
        return std::unexpected(QStringLiteral("the English text data lacks keys of the text tree"));
    return std::shared_ptr<const TextCatalog>(read->catalog);
}

}  // namespace

QString embeddedTextDataDir() { return QStringLiteral(":/i18n"); }

std::expected<std::shared_ptr<const TextCatalog>, QString> englishTexts() {
    // The static keeps the first result, even an error: later calls return the same failure
    // without reading again.
    static const auto english = readEnglish();
    return english;
}

TranslationsResult loadTranslations(AppLocale locale, const QString& dataDir) {
    const auto english = englishTexts();
    if (!english) return std::unexpected(TranslationsLoadError{locale, english.error()});
    // English has no second catalog to fall back to, so the resolver gets null as its language.
    // `dataDir` plays no part in this case.
    if (locale == AppLocale::en)
        return std::make_shared<const Translations>(locale, std::make_shared<const TextResolver>(nullptr, *english));

    auto language = readCatalog(locale, dataDir);
    if (!language) return std::unexpected(TranslationsLoadError{locale, language.error()});
    std::vector<int> dropped;
    // The constructor fills `dropped` with the ids of texts it leaves out, so the loop below has
    // to come after it.
    auto texts = std::make_shared<const TextResolver>(std::move(*language), *english, &dropped);
    for (int id : dropped)
        textsLogger().warning(QStringLiteral("text data [") + textDataName(locale) + QStringLiteral("] ignores ") +
                              TextSchema::tree().key(id) + QStringLiteral(": its links form a cycle or grow too large"));
    return std::make_shared<const Translations>(locale, std::move(texts));
}

}  // namespace zarvo
