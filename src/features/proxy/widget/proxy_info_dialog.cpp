/*
 * Builds the details dialog of one outbound. `showProxyInfo` creates the dialog and waits for it;
 * the dialog puts an `OutboundInfoWidget` in its body, which asks `outboundInfoRows` for the rows
 * and turns each into a line with a bold label and a selectable value. The record is read only
 * during construction, so an open dialog does not follow later changes of the outbound.
 */
#include "features/proxy/widget/proxy_info_dialog.h"

#include "features/proxy/model/outbound_info_rows.h"
#include "ui/texts.h"
#include "utils/detached_task.h"
#include "utils/uri_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo {

namespace {

constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 560;

QWidget* infoRow(const OutboundInfoRow& row, const Translations& texts, QWidget* parent) {
    auto* line = new QWidget(parent);
    // The part of the key after its last dot names the row: "a.b.c" gives "c".
    line->setObjectName(row.labelKey.section(QLatin1Char('.'), -1));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    auto* label = new QLabel(ui::textAt(texts, row.labelKey), line);
    label->setObjectName(QStringLiteral("label"));
    label->setProperty("textKey", row.labelKey);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    layout->addWidget(label, 0, Qt::AlignTop);

    auto* value = new QLabel(line);
    value->setObjectName(QStringLiteral("value"));
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (row.link) {
        // The value as a link: underlined, a click opens the address; still selectable.
        value->setTextFormat(Qt::RichText);
        // Address and value are escaped because the label parses this text as HTML. The three
        // arguments go in with one `arg` call: in a chain of calls, a "%20" in the encoded address
        // would be taken for a placeholder by the next one.
        value->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:underline;\">%3</a>")
                           .arg(row.link->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                value->palette().color(QPalette::WindowText).name(), row.value.toHtmlEscaped()));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
        // A copy for the handler, as `row` belongs to a list that is gone once the rows are built,
        // long before a click.
        const QUrl address = *row.link;
        QObject::connect(value, &QLabel::linkActivated, value, [address] {
            auto launch = UriUtils::tryLaunch(address);
            startDetached(std::move(launch));
        });
    } else {
        // Set explicitly, because a label's default format guesses, and a value that looks like
        // markup would be rendered as such.
        value->setTextFormat(Qt::PlainText);
        value->setText(row.value);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // The stretch gives the value all the width the label leaves, so long values wrap there.
    layout->addWidget(value, 1);
    return line;
}

}  // namespace

OutboundInfoWidget::OutboundInfoWidget(const tcore::OutboundInfo& info, const Translations& texts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("outboundInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const OutboundInfoRow& row : outboundInfoRows(info)) layout->addWidget(infoRow(row, texts, this));
}

ProxyInfoDialog::ProxyInfoDialog(const tcore::OutboundInfo& info, const Translations& texts, QWidget* parent)
    : ui::DialogFrame(parent) {
    setObjectName(QStringLiteral("proxyInfoDialog"));
    setTitle(QString::fromStdString(info.tagdisplay()));
    titleLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setBody(new OutboundInfoWidget(info, texts, this), kMinWidth, kMaxWidth);
    addButton(texts.common().close(), [this] { dismiss(); })->setProperty("textKey", QStringLiteral("common.close"));
}

// `info` is taken by value and lives in the coroutine's frame, whereas `dialogs` is a reference
// and must outlive the wait.
QCoro::Task<> showProxyInfo(ui::DialogNotifier& dialogs, tcore::OutboundInfo info) {
    auto shown = dialogs.showPanel(new ProxyInfoDialog(info, *dialogs.texts()));
    co_await shown;
}

}  // namespace zarvo
