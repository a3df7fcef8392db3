#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace zarvo {

// One inline piece of a rich text: its text and, for a link, the target the caller chose.
struct RichSpan {
    QString text;
    QString link;  // empty: plain text

    bool isLink() const { return !link.isEmpty(); }
    bool operator==(const RichSpan&) const = default;
};

// A text with links: the spans in order. Literal spans carry no link.
class RichText {
public:
    RichText() = default;
    explicit RichText(QList<RichSpan> spans) : _spans(std::move(spans)) {}

    const QList<RichSpan>& spans() const { return _spans; }
    QString toPlainText() const;
    // HTML for a rich-text QLabel: every text escaped, line breaks as <br>, links as <a href>.
    QString toHtml() const;

    bool operator==(const RichText&) const = default;

private:
    QList<RichSpan> _spans;
};

// Called with the text of a link; returns the span to show for it.
using LinkSpanBuilder = std::function<RichSpan(const QString& linkText)>;

// A builder whose spans link to `target`.
LinkSpanBuilder linkTo(const QString& target);

}  // namespace zarvo
