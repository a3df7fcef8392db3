// The crash note on the home page and the report tile in the settings, offscreen over a real
// connection stack and a loopback report server.

#include "features/app/overview/settings_page.h"
#include "features/home/overview/home_page.h"
#include "features/tolvane/crash_report_env.h"
#include "features/tolvane/widget/crash_report_banner.h"
#include "features/tolvane/widget/report_problem_tile.h"
#include "features/tolvane/widget/edition_places.h"
#include "ui/theme/theme.h"
#include "ui/widget/progress_ring.h"

#include <QLabel>
#include <QTest>

namespace zarvo::test {
namespace {

// Drives the crash note and the report tile against a report server whose answers and timing the
// tests control. A recorded crash goes through zarvoCrashReportProvider to the note's text, while
// the tile sends its own report on a click. The looped cases set the status and the hold first,
// trigger the send, check the in-between state, then clear the hold and wait for the outcome.
// Counts taken before each send tell its request apart from those of earlier passes.
class CrashReportViewsTest : public CrashReportTest {
protected:
    // Appends to the base list instead of replacing it, so the overrides of CrashReportTest stay
    // in force.
    std::vector<state::Override> moreOverrides() override {
        auto overrides = CrashReportTest::moreOverrides();
        overrides.push_back(editionPlacesOverride());
        return overrides;
    }
    void SetUp() override {
        ui::Animations::setEnabled(false);
        CrashReportTest::SetUp();
    }
    // Clears the hold before the base tears down, since a test that stops at a failed ASSERT can
    // leave a request waiting.
    void TearDown() override {
        reports.hold = false;
        CrashReportTest::TearDown();
        ui::Animations::setEnabled(true);
    }
};

TEST_F(CrashReportViewsTest, TheNoteTellsOfTheStartUpReportOnTheHomePage) {
    // Nothing pending: no note.
    {
        CrashReportBanner banner(*container);
        // Waits for the load to end, because a hidden note proves nothing while the result is
        // still open.
        ASSERT_TRUE(waitUntil([&] { return !container->read(zarvoCrashReportProvider).isLoading(); }));
        EXPECT_TRUE(banner.isHidden());
    }
    const struct {
        int status;
        const char* text;
    } cases[] = {
        {200, "Прошлый раз приложение закрылось с ошибкой. Отчёт отправлен разработчику, спасибо."},
        {500, "Прошлый раз приложение закрылось с ошибкой. Отчёт отправить не удалось — попробую при следующем запуске."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        reports.answer("/s/zarvo/crash", c.status);
        ZarvoCrash::onZoneError(QStringLiteral("boom"), QString());
        // The provider still has the result of the pass before; invalidating it makes it run again
        // and find the crash just recorded.
        container->invalidate(zarvoCrashReportProvider);
        reports.hold = true;
        // Taken before the banner exists, so a rise past it means a request of this pass. Held
        // requests count as arrived too, which lets the wait below end while the answer is still
        // held back.
        const int seen = reports.arrived;
        CrashReportBanner banner(*container);
        ASSERT_TRUE(waitUntil([&] { return reports.arrived > seen; }));
        EXPECT_EQ(banner.text(), QStringLiteral("Прошлый раз приложение закрылось с ошибкой — отправляю отчёт…"));
        reports.hold = false;
        ASSERT_TRUE(waitUntil([&] { return banner.text() == QString::fromUtf8(c.text); })) << banner.text().toStdString();
    }
    // A failed start-up report (a marker that cannot be read) shows nothing.
    QFile::remove(QDir(support).filePath(QString::fromLatin1(ZarvoCrash::kMarker)));
    // A directory at the marker's path exists but cannot be read as a file, so the provider ends
    // in an error instead of finding no crash. A file left at that path has to go first, as mkpath
    // fails where the name is taken.
    ASSERT_TRUE(QDir().mkpath(QDir(support).filePath(QString::fromLatin1(ZarvoCrash::kMarker))));
    container->invalidate(zarvoCrashReportProvider);
    CrashReportBanner banner(*container);
    ASSERT_TRUE(waitUntil([&] { return container->read(zarvoCrashReportProvider).hasError(); }));
    EXPECT_TRUE(banner.isHidden());
}

TEST_F(CrashReportViewsTest, TheNoteAndTheTileHaveTheirPlaces) {
    // Recorded before the page is built, so the start-up report has something to send when the
    // note asks for it.
    ZarvoCrash::onZoneError(QStringLiteral("boom"), QString());
    HomePage home(*container, {});
    auto* note = home.findChild<CrashReportBanner*>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->parentWidget()->objectName(), QStringLiteral("crashReportBannerSlot"));
    ASSERT_TRUE(waitUntil([&] { return note->text().contains(QStringLiteral("Отчёт отправлен")); }));
    SettingsPage settings(*container, {});
    auto* tile = settings.findChild<ReportProblemTile*>();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->parentWidget()->objectName(), QStringLiteral("reportProblemTileSlot"));
}

TEST_F(CrashReportViewsTest, TheTileIsBusyWhileItSendsAndThenTellsHowItWent) {
    ReportProblemTile tile(*container);
    tile.resize(400, 72);
    // The spinner's isVisible below is true only if the tile itself is shown.
    tile.show();
    EXPECT_EQ(tile.title(), QStringLiteral("Сообщить о проблеме"));
    EXPECT_EQ(tile.subtitle(), QStringLiteral("логи приложения уйдут разработчику одним нажатием"));
    auto* spinner = tile.findChild<ui::ProgressRing*>();
    ASSERT_NE(spinner, nullptr);
    const struct {
        int status;
        const char* result;
    } cases[] = {
        {200, "отправлено, спасибо"},
        {500, "не удалось отправить — проверьте связь и попробуйте ещё раз"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        reports.answer("/s/zarvo/crash", c.status);
        reports.hold = true;
        const std::size_t before = reports.reports().size();
        QTest::mouseClick(&tile, Qt::LeftButton);
        EXPECT_TRUE(tile.busy());
        EXPECT_TRUE(spinner->isVisible());
        // In the second pass the subtitle read "отправлено, спасибо" before the click, so this
        // also checks that a new send clears the old result.
        EXPECT_EQ(tile.subtitle(), QStringLiteral("логи приложения уйдут разработчику одним нажатием"));
        // The report has arrived but its answer is held, so the next click surely lands while the
        // first send is running.
        ASSERT_TRUE(waitUntil([&] { return reports.reports().size() == before + 1; }));
        // A tap while busy does nothing.
        QTest::mouseClick(&tile, Qt::LeftButton);
        reports.hold = false;
        ASSERT_TRUE(waitUntil([&] { return !tile.busy(); }));
        EXPECT_EQ(tile.subtitle(), QString::fromUtf8(c.result));
        EXPECT_FALSE(spinner->isVisible());
        // Counted after the send is over: one more than before, so the click made while busy sent
        // nothing.
        EXPECT_EQ(reports.reports().size(), before + 1);
        EXPECT_EQ(reports.reports().back().json()["note"], "ручной отчёт из настроек");
    }
}

}  // namespace
}  // namespace zarvo::test
