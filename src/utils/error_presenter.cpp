/*
 * Turns errors into a title and an optional detail, with the texts looked up by key.
 * ErrorPresenter unwraps an error until it finds something that can be shown and leaves HTTP
 * failures to DioExceptionPresenter. The short and the alert forms both build on errorToPair, so
 * they agree on the title.
 */
#include "utils/error_presenter.h"

#include "core/localization/translations.h"

namespace zarvo {

TextLookup textLookup(std::shared_ptr<const Translations> translations) {
    // The lookup shares ownership of the tree, so it may outlive the caller's pointer.
    return [translations = std::move(translations)](const QString& key) {
        if (!translations) return key;
        const auto value = (*translations)[key];
        if (const auto* text = value ? std::get_if<QString>(&*value) : nullptr) return *text;
        return key;
    };
}

ErrorPair DioExceptionPresenter::present(const HttpFailure& failure, const TextLookup& texts) {
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    // Timeouts carry no detail, even when the failure has a message.
    case HttpFailureKind::receiveTimeout: return {texts(QStringLiteral("errors.connection.timeout")), std::nullopt};
    case HttpFailureKind::badCertificate:
        return {texts(QStringLiteral("errors.connection.badCertificate")), failure.message};
    case HttpFailureKind::badResponse: return {texts(QStringLiteral("errors.connection.badResponse")), failure.message};
    case HttpFailureKind::connectionError:
        return {texts(QStringLiteral("errors.connection.connectionError")), failure.message};
    case HttpFailureKind::cancel:
    case HttpFailureKind::unknown: break;
    }
    return {texts(QStringLiteral("errors.connection.unexpected")), failure.message};
}

ErrorPair ErrorPresenter::errorToPair(const ErrorObject& error, const TextLookup& texts) {
    if (auto message = error.rpcMessage(); message && !message->isEmpty())
        return errorToPair(ErrorObject(*message), texts);
    // Unwrapped before present() is asked, so that the wrapped error is shown and not its wrapper.
    // A wrapper with nothing inside goes on to the steps below.
    if (error.isUnexpected()) {
        if (auto inner = error.unexpectedError()) return errorToPair(*inner, texts);
    }
    if (auto presented = error.present(texts)) return *presented;
    if (const auto* http = error.as<HttpFailure>()) return DioExceptionPresenter::present(*http, texts);
    return {texts(QStringLiteral("errors.unexpected")), error.toString()};
}

QString ErrorPresenter::presentShortError(const ErrorObject& error, const TextLookup& texts) {
    return errorToPair(error, texts).type;
}

ErrorPair ErrorPresenter::presentError(const ErrorObject& error, const QString& action, const TextLookup& texts) {
    const ErrorPair pair = errorToPair(error, texts);
    // Title "T" with detail "d" under action "A" gives "A" and "T\nd"; without a detail the
    // message is just "T".
    return {action, pair.message ? pair.type + QLatin1Char('\n') + *pair.message : pair.type};
}

}  // namespace zarvo
