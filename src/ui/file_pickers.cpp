/*
 * Asks the user for a file through Qt's modal dialogs and returns the path, or nothing when the
 * dialog is cancelled.
 */
#include "ui/file_pickers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace zarvo::ui {

namespace {

// "txt json" -> "txt json (*.txt *.json)".
QString filterOf(const QString& extensions) {
    QStringList patterns;
    // Skipping empty parts keeps a doubled space from adding a bare "*." pattern.
    for (const QString& extension : extensions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(extensions, patterns.join(QLatin1Char(' ')));
}

// Null when no window of the application is active; the dialog then has no parent.
QWidget* window() { return QApplication::activeWindow(); }

}  // namespace

QCoro::Task<std::optional<QString>> DialogFilePicker::pickSaveFile(QString title, QString suggestedName, QString extension) {
    // The call blocks until the dialog closes, so the task has nothing to await.
    const QString path = QFileDialog::getSaveFileName(window(), title, QDir::home().filePath(suggestedName), filterOf(extension));
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QString>> DialogFilePicker::pickOpenFile(QString title, QString extension) {
    const QString path = QFileDialog::getOpenFileName(window(), title, QDir::homePath(), filterOf(extension));
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

}  // namespace zarvo::ui
