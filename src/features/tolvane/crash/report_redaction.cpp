#include "features/tolvane/crash/report_redaction.h"

#include <QRegularExpression>

namespace zarvo {

namespace {

// The names of fields whose values are secrets, as they appear in option documents, profiles and
// the edition's files.
const QString kSecretNames = QStringLiteral(
    "password|passwd|pass|uuid|private_key|privatekey|pre_shared_key|psk|secret|token|auth|auth_str|"
    "key|license|licence|license_key|licence_key|sub|short_id|obfs_password|t");

QString replaced(QString text, const QRegularExpression& pattern, const QString& with) {
    return text.replace(pattern, with);
}

}  // namespace

QString redactForReport(const QString& text) {
    static const QRegularExpression keyPath(QStringLiteral("/zarvo/[^\\s\"'<>\\\\]+"));
    static const QRegularExpression userInfo(
        QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.\\-]*://)[^/\\s@\"'<>]+@"));
    static const QRegularExpression jsonField(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)").arg(kSecretNames),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter(QStringLiteral("([?&;](?:%1)=)[^&\\s\"'#]*").arg(kSecretNames),
                                              QRegularExpression::CaseInsensitiveOption);
    QString out = replaced(text, keyPath, QStringLiteral("/zarvo/***"));
    out = replaced(out, userInfo, QStringLiteral("\\1***@"));
    out = replaced(out, jsonField, QStringLiteral("\\1\"***\""));
    out = replaced(out, parameter, QStringLiteral("\\1***"));
    return out;
}

}  // namespace zarvo
