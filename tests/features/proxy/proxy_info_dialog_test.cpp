/*
 * Opens the proxy info dialog on a sparsely filled outbound and checks what a user sees: the
 * title, the rows left after hiding the empty ones, the text settings of the labels and the link
 * on the location. The dialog runs as a task that start() begins and settle() sees through to its
 * end, so the test has to close it with its button.
 */
#include "features/proxy/widget/proxy_info_dialog.h"
#include "support/dialog_fixture.h"

#include <QLabel>
#include <QPushButton>

using namespace zarvo;
using zarvo::test::DialogFixture;

class ProxyInfoDialogTest : public DialogFixture {};

TEST_F(ProxyInfoDialogTest, ShowsTheRowsThatCarrySomethingAndOpensTheMap) {
    tcore::OutboundInfo info;
    info.set_tag("nl-2 § trojan");
    info.set_tagdisplay("nl-2");
    info.set_type("trojan");
    info.set_urltestdelay(0);
    info.set_port(0);
    info.mutable_ipinfo()->set_ip("198.51.100.4");
    info.mutable_ipinfo()->set_latitude(52.37);
    info.mutable_ipinfo()->set_longitude(4.89);
    auto out = start(showProxyInfo(dialogs, info));
    auto* dialog = top<ProxyInfoDialog>();
    ASSERT_TRUE(dialog);
    // The title is the display tag; the full tag has a row of its own.
    EXPECT_EQ(dialog->titleLabel()->text(), "nl-2");
    EXPECT_TRUE(dialog->titleLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

    auto* body = dialog->findChild<OutboundInfoWidget*>();
    ASSERT_TRUE(body);
    QStringList shown;
    // Direct children only, as each row holds further labels that are not rows. The rows are named
    // after their keys.
    for (QWidget* row : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) shown.append(row->objectName());
    EXPECT_EQ(shown, (QStringList{"fullTag", "type", "testTime", "testDelay", "ip", "location", "upload", "download",
                                  "isSelected", "isGroup", "isSecure"}));
    auto* delay = body->findChild<QWidget*>("testDelay");
    EXPECT_EQ(delay->findChild<QLabel*>("label")->text(), "Test delay:");
    EXPECT_TRUE(delay->findChild<QLabel*>("label")->font().bold());
    auto* delayValue = delay->findChild<QLabel*>("value");
    EXPECT_EQ(delayValue->text(), "0 ms");
    EXPECT_TRUE(delayValue->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(delayValue->textFormat(), Qt::PlainText) << "values are outside text";

    auto* location = body->findChild<QWidget*>("location")->findChild<QLabel*>("value");
    EXPECT_TRUE(location->text().contains(">52.37, 4.89</a>"));
    // The payload of the signal is deliberately meaningless: the address opened must come from the
    // row, not from the label's text.
    emit location->linkActivated(QStringLiteral("ignored"));
    ASSERT_TRUE(test::waitUntil([&] { return !overlay.uris->launched.empty(); }));
    const QString map = overlay.uris->launched.front().toString();
    EXPECT_TRUE(map.contains("52.37") && map.contains("4.89")) << map.toStdString();

    dialog->buttons().front()->click();
    ASSERT_TRUE(settle(out));
}
