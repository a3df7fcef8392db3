/*
 * Keeps at most one toolkit translator in the application: a call first takes out the one before,
 * then loads that of the new locale.
 */
#include "ui/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace zarvo::ui {

bool applyToolkitTranslation(AppLocale locale) {
    // Null again if the application object, its parent, deletes the translator first, so no
    // dangling pointer is removed here.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (locale == AppLocale::en || !QCoreApplication::instance()) return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(toQLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

}  // namespace zarvo::ui
