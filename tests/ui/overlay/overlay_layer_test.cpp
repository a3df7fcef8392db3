/*
 * Exercises how panels open, stack and close on an overlay layer above a plain window, with key
 * and mouse events sent by QTest. The fixture publishes the layer through the container, the
 * notifier puts a frame on it, and a shared outcome records the answer the caller gets. Buttons
 * answer with a value, while Escape, a barrier click, dismissTop and deletion answer with none. An
 * answer from an open panel arrives on a later turn of the event loop, so the tests wait for
 * `done` before they read `value`.
 */
#include "ui/overlay/bottom_sheet.h"
#include "ui/overlay/dialog_frame.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/overlay_layer.h"

#include "support/overlay_kit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

// Members are destroyed in reverse order, so the kept tasks go first, then the notifier and the
// container it refers to, and the window last. The layer is a child of the window and is held in a
// QPointer, because some tests delete it themselves.
class OverlayLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 500);
        layer = new OverlayLayer(&window);
        window.show();
        // Keyboard focus belongs to the active window, and the Tab test asks the application for
        // its focus widget.
        QApplication::setActiveWindow(&window);
        // This entry is the link between the two sides: the notifier is given just the container,
        // never the layer itself.
        container.read(rootNavKeyProvider)->layer = layer;
    }

    // A dialog with one button that closes it with `value`.
    static DialogFrame* dialog(const QString& title, QVariant value) {
        auto* frame = new DialogFrame();
        frame->setTitle(title);
        frame->setBody(new QLabel(QStringLiteral("body")), 280, 560);
        frame->addButton(QStringLiteral("OK"), [frame, value] { frame->closeWith(value); });
        return frame;
    }

    std::shared_ptr<test::Outcome<std::optional<QVariant>>> open(DialogFrame* frame) {
        auto out = std::make_shared<test::Outcome<std::optional<QVariant>>>();
        running.push_back(test::keepOutcome(notifier.showPanel(frame), out));
        return out;
    }

    QWidget window;
    QPointer<OverlayLayer> layer;
    state::Container container;
    DialogNotifier notifier{container};
    std::vector<QCoro::Task<>> running;
};

TEST_F(OverlayLayerTest, PanelsStackAndEachCloseAnswersItsOwnCaller) {
    EXPECT_FALSE(layer->isVisible()) << "hidden while nothing is open";
    auto first = open(dialog(QStringLiteral("first"), 1));
    auto second = open(dialog(QStringLiteral("second"), 2));
    ASSERT_EQ(layer->panels().size(), 2u);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->geometry(), window.rect()) << "the barrier covers the window";
    auto* top = qobject_cast<DialogFrame*>(layer->top());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->titleLabel()->text(), QStringLiteral("second"));
    EXPECT_EQ(top->geometry().center(), layer->rect().center()) << "a dialog stands in the middle";
    // The body was given 280 as its least width; the other 48 is room the frame adds around it.
    EXPECT_GE(top->width(), 280 + 48);

    top->buttons().front()->click();
    EXPECT_FALSE(second->done) << "the caller resumes on a later turn";
    ASSERT_TRUE(test::waitUntil([&] { return second->done; }));
    // The values 1 and 2 differ so that an answer sent to the wrong caller would show.
    EXPECT_EQ(second->value, QVariant(2));
    EXPECT_FALSE(first->done);
    ASSERT_EQ(layer->panels().size(), 1u);

    // Escape and a click on the barrier close the top panel with no value.
    QTest::keyClick(layer->top(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return first->done; }));
    EXPECT_EQ(first->value, std::nullopt);
    EXPECT_TRUE(layer->panels().empty());
    EXPECT_FALSE(layer->isVisible());

    auto third = open(dialog(QStringLiteral("third"), 3));
    // The dialog is centred in a 600 by 500 layer, so a point 5 pixels from the corner falls on
    // the barrier.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return third->done; }));
    EXPECT_EQ(third->value, std::nullopt);

    // A click inside the panel is not a barrier click.
    auto fourth = open(dialog(QStringLiteral("fourth"), 4));
    // Qt passes a mouse event that a widget ignores on to its parent, so this also checks that a
    // click on the panel does not reach the layer and close it.
    QTest::mouseClick(layer->top(), Qt::LeftButton, {}, QPoint(10, 10));
    test::drainEvents();
    EXPECT_FALSE(fourth->done);
    layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return fourth->done; }));
}

TEST_F(OverlayLayerTest, WithoutALayerNothingOpensAndTheAnswerIsNoValueAtOnce) {
    delete layer.data();
    QPointer<DialogFrame> frame = dialog(QStringLiteral("never"), 1);
    auto out = open(frame);
    // Nothing was opened, so there is no later turn to wait for: the answer must be there before
    // any event is processed.
    EXPECT_TRUE(out->done);
    EXPECT_EQ(out->value, std::nullopt);
    EXPECT_TRUE(frame.isNull()) << "the unshown panel is deleted";
}

TEST_F(OverlayLayerTest, PanelsThatGoAwayWithTheirLayerOrAloneCloseWithNoValue) {
    auto out = open(dialog(QStringLiteral("open"), 1));
    auto* alone = dialog(QStringLiteral("deleted"), 2);
    auto deleted = open(alone);
    // The panel is deleted directly, without closeWith or dismiss. The caller must still get its
    // answer, and the layer must drop this panel and keep the one below it.
    delete alone;
    ASSERT_TRUE(test::waitUntil([&] { return deleted->done; }));
    EXPECT_EQ(deleted->value, std::nullopt);
    EXPECT_EQ(layer->panels().size(), 1u);
    delete layer.data();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
    EXPECT_EQ(out->value, std::nullopt);
}

TEST_F(OverlayLayerTest, TabStaysInsideTheTopPanelAndSizesFollowTheWindow) {
    auto* frame = dialog(QStringLiteral("tabs"), 1);
    frame->addButton(QStringLiteral("Cancel"), [frame] { frame->dismiss(); });
    auto out = open(frame);
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(frame->isAncestorOf(start));
    // The dialog has two buttons, so five presses are enough to run past the last one and show
    // that the focus comes round again.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget())) << "Tab never leaves the dialog";
    }
    window.resize(368, 568);
    test::drainEvents();
    EXPECT_EQ(layer->geometry(), window.rect());
    // The limit is 288, below the 328 that a dialog keeps at least in the 600 wide window, so the
    // frame has to shrink under its usual minimum.
    EXPECT_LE(frame->width(), 368 - 80) << "a narrow window narrows the dialog";
    layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
}

TEST_F(OverlayLayerTest, AfterADialogClosesTheHoverFollowsThePointerAgain) {
    auto* row = new QPushButton(QStringLiteral("row"), &window);
    row->setGeometry(0, 0, 600, 60);
    auto* other = new QPushButton(QStringLiteral("other"), &window);
    other->setGeometry(0, 200, 600, 100);
    row->show();
    other->show();
    // The two buttons were added after the layer and would be stacked above it; raising it lets
    // the barrier cover them.
    layer->raise();
    std::shared_ptr<test::Outcome<std::optional<QVariant>>> out;
    QObject::connect(row, &QPushButton::clicked, row, [&] { out = open(dialog(QStringLiteral("pick"), 1)); });
    // Qt keeps this attribute set while it believes the pointer is over the widget, and hover
    // styling follows it.
    const auto hovered = [](QWidget* w) { return w->testAttribute(Qt::WA_UnderMouse); };
    QTest::mouseMove(&window, QPoint(300, 30));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 30));
    ASSERT_TRUE(out);
    test::drainEvents();
    EXPECT_FALSE(hovered(row)) << "under the barrier";
    QTest::keyClick(layer->top(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
    test::drainEvents();
    // The pointer goes elsewhere, over the other row, and back: the hover look goes with it.
    QTest::mouseMove(&window, QPoint(300, 450));
    test::drainEvents();
    EXPECT_FALSE(hovered(row)) << "no grey band left on the row that opened the dialog";
    QTest::mouseMove(&window, QPoint(300, 250));
    test::drainEvents();
    EXPECT_TRUE(hovered(other));
    EXPECT_FALSE(hovered(row));
    QTest::mouseMove(&window, QPoint(300, 30));
    test::drainEvents();
    EXPECT_TRUE(hovered(row));
    EXPECT_FALSE(hovered(other));
}

TEST_F(OverlayLayerTest, ASheetsTopCornersAreRoundEvenUnderContentThatFillsItsBackground) {
    auto* sheet = new BottomSheet(false);
    // Without margins the filler reaches the sheet's edges, so its square corners would show if
    // the sheet did not cut them.
    sheet->content()->setContentsMargins(0, 0, 0, 0);
    auto* filler = new QWidget(sheet);
    // A plain QWidget does not paint its palette's window colour unless this is on.
    filler->setAutoFillBackground(true);
    QPalette red = filler->palette();
    red.setColor(QPalette::Window, Qt::red);
    filler->setPalette(red);
    filler->setMinimumHeight(200);
    sheet->content()->addWidget(filler);
    auto out = std::make_shared<test::Outcome<std::optional<QVariant>>>();
    running.push_back(test::keepOutcome(notifier.showPanel(sheet), out));
    test::drainEvents();
    const QImage picture = window.grab().toImage();
    const QRect at = sheet->geometry();
    const auto isRed = [&](int x, int y) { return picture.pixelColor(at.x() + x, at.y() + y) == QColor(Qt::red); };
    EXPECT_FALSE(isRed(1, 1)) << "top start corner";
    EXPECT_FALSE(isRed(at.width() - 2, 1)) << "top end corner";
    // Red at the middle of the top edge proves that the filler gets that far, so its absence at
    // the corners comes from the rounding.
    EXPECT_TRUE(isRed(at.width() / 2, 1));
    EXPECT_TRUE(isRed(1, BottomSheet::kCornerRadius + 1));
    EXPECT_TRUE(isRed(1, at.height() - 1)) << "the bottom corners stay square";
    layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
}

}  // namespace
}  // namespace zarvo::ui
