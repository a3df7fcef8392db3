/*
 * Checks the registry that lets widgets be added to named places on a page. Factories are
 * registered under a place name and run when make() is asked for that place, while wrap() passes
 * an existing child through the place's wrapper if it has one. The last test reads the registry
 * from a container with no overrides and expects empty places.
 */
#include "ui/page_places.h"

#include "core/state/scheduler.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// The text is copied into the factory, but made is kept as a pointer, so the list must outlive
// each call. Appending to it records which factories ran and in what order.
ui::PagePlaces::Factory label(const QString& text, QStringList* made) {
    return [text, made](state::Container&, QWidget* parent) -> QWidget* {
        made->append(text);
        return new QLabel(text, parent);
    };
}

// Expects labels only, as made by label() above.
QStringList texts(const std::vector<QWidget*>& widgets) {
    QStringList out;
    for (QWidget* w : widgets) out.append(qobject_cast<QLabel*>(w)->text());
    return out;
}

}  // namespace

TEST(PagePlaces, APlaceMakesItsOwnWidgetsInTheOrderTheyWereAddedUnderTheParent) {
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    QStringList made;
    ui::PagePlaces places;
    places.add(QStringLiteral("top"), label(QStringLiteral("a"), &made));
    // Added between two entries for "top", so the test also shows that another place does not
    // disturb the order a, b, c.
    places.add(QStringLiteral("bottom"), label(QStringLiteral("x"), &made));
    places.add(QStringLiteral("top"), label(QStringLiteral("b"), &made));
    places.add(QStringLiteral("top"), label(QStringLiteral("c"), &made));

    // Owns the labels made below through Qt's parent link and deletes them at the end of the test.
    QWidget parent;
    const auto top = places.make(QStringLiteral("top"), c, &parent);
    EXPECT_EQ(texts(top), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    for (QWidget* w : top) EXPECT_EQ(w->parentWidget(), &parent);
    // Only the asked place's factories ran; each asking makes new widgets.
    EXPECT_EQ(made, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(texts(places.make(QStringLiteral("bottom"), c, &parent)), QStringList{QStringLiteral("x")});
    EXPECT_TRUE(places.make(QStringLiteral("nowhere"), c, &parent).empty());
}

TEST(PagePlaces, AWrapperHoldsTheChildAndWithoutOneTheChildStandsAlone) {
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    ui::PagePlaces places;
    QWidget parent;
    auto* child = new QWidget(&parent);
    // The very same pointer comes back, with no extra widget around it.
    EXPECT_EQ(places.wrap(QStringLiteral("body"), c, child, &parent), child);

    const auto wrapper = [](const QString& name) {
        // A wrapper must do two things: create its widget under the outer parent and move the
        // child into it.
        return [name](state::Container&, QWidget* inner, QWidget* outer) -> QWidget* {
            auto* w = new QWidget(outer);
            w->setObjectName(name);
            inner->setParent(w);
            return w;
        };
    };
    places.setWrapper(QStringLiteral("body"), wrapper(QStringLiteral("first")));
    // Setting a wrapper again replaces the earlier one. If they were nested, the result's parent
    // would not be the outer widget checked below.
    places.setWrapper(QStringLiteral("body"), wrapper(QStringLiteral("last")));
    QWidget* wrapped = places.wrap(QStringLiteral("body"), c, child, &parent);
    EXPECT_EQ(wrapped->objectName(), QStringLiteral("last"));
    EXPECT_EQ(child->parentWidget(), wrapped);
    EXPECT_EQ(wrapped->parentWidget(), &parent);
}

TEST(PagePlaces, UnboundEveryPlaceIsEmpty) {
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    QWidget parent;
    const auto places = c.read(ui::pagePlacesProvider);
    ASSERT_NE(places, nullptr);
    // The place names are UTF-16 constants, so they are turned into QString before the lookup.
    EXPECT_TRUE(places->make(QString::fromUtf16(ui::places::homeCountryCard), c, &parent).empty());
    EXPECT_TRUE(places->make(QString::fromUtf16(ui::places::settingsReport), c, &parent).empty());
}
