/*
 * Flattens a list of text spans into plain text or HTML, and makes builders that turn a link's
 * text into a linked span.
 */
#include "core/localization/rich_text.h"

namespace zarvo {

namespace {

QString escaped(const QString& text) {
    QString html = text.toHtmlEscaped();
    // Runs after the escaping, which would otherwise turn the inserted break into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

}  // namespace

QString RichText::toPlainText() const {
    QString out;
    for (const RichSpan& span : _spans) out += span.text;
    return out;
}

QString RichText::toHtml() const {
    QString out;
    for (const RichSpan& span : _spans) {
        if (span.isLink())
            out += QStringLiteral("<a href=\"") + span.link.toHtmlEscaped() + QStringLiteral("\">") +
                   escaped(span.text) + QStringLiteral("</a>");
        else
            out += escaped(span.text);
    }
    return out;
}

LinkSpanBuilder linkTo(const QString& target) {
    // Captures `target` by value, so the builder may outlive the caller's string.
    return [target](const QString& linkText) { return RichSpan{linkText, target}; };
}

}  // namespace zarvo
