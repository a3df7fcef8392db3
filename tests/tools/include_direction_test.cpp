/*
 * Plants small source trees in a temporary folder, runs the include checker over them and compares
 * the violations it returns. Two kinds of rule are covered: the layers that follow from the
 * folders, and the uses that features declare in a text read by parseFeatureUses. PlantedTree
 * writes the files and supplies the basic rules, and featureRules adds the declarations to them.
 * The last tests take the parser and the loop search on their own, without files.
 */
#include "include_direction/include_direction.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zarvo::includes {
namespace {

namespace fs = std::filesystem;

// A planted source tree: the files of a small src/ folder with the libraries' usual layout.
class PlantedTree {
public:
    // Writes one file below the root, with path relative to src. A second call with the same path
    // replaces the text, since the stream opens the file truncated.
    void add(const std::string& path, const std::string& text) {
        const fs::path file = root() / path;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a check can read it.
        std::ofstream(file) << text;
    }
    fs::path root() const { return fs::path(_home.path().toStdString()) / "src"; }
    // The namespace must be spelled out: inside the class, plain check would find this member,
    // which takes no arguments.
    std::vector<Violation> check() const { return includes::check(root(), rules()); }
    static Rules rules() {
        Rules rules;
        // The macro must be defined by the build as the path of Qt's widget headers. The feature
        // uses stay at their default here.
        rules.widgetHeaderDirs = {fs::path(ZARVO_QT_WIDGETS_HEADERS)};
        return rules;
    }

private:
    test::TempHome _home;
};

// Headers every case may include; what the cases include resolves against them.
void plantLibraries(PlantedTree& tree) {
    for (const char* header : {"core/state/container.h", "utils/base64.h", "tavrikcore/core_error.h",
                               "singbox/model/core_status.h", "features/profile/data/profile_dao.h",
                               "features/profile/widget/profile_tile.h", "features/app/overview/home_page.h",
                               "ui/custom_toast.h", "bootstrap.h"})
        tree.add(header, "#pragma once\n");
}

TEST(IncludeDirection, PlantedBadIncludesAreEachReportedAtTheirLine) {
    struct Case {
        const char* file;
        const char* include;
    };
    // Each case is a file of its own with one forbidden include. The file names must stay
    // distinct, because the results are looked up by file and their number is compared with the
    // number of cases.
    const std::vector<Case> bad{
        // Widget headers below the views, in every spelling.
        {"core/state/bad_widget.h", "#include <QWidget>"},
        {"utils/bad_label.cpp", "  #  include <QLabel>"},
        {"core/bad_module.cpp", "#include <QtWidgets/QPushButton>"},
        {"core/bad_module_all.cpp", "#include <QtWidgets>"},
        {"tavrikcore/bad_app.cpp", "#include <QApplication>"},
        {"features/profile/notifier/bad_box.cpp", "#include <QMessageBox>"},
        {"features/profile/widget/model/bad_model.h", "#include <QLabel>"},
        // The UI library and the features' views from logic.
        {"features/profile/data/bad_toast.cpp", "#include \"ui/custom_toast.h\""},
        {"features/profile/model/bad_tile.h", "#include \"features/profile/widget/profile_tile.h\""},
        {"features/profile/notifier/bad_page.cpp", "#include \"features/app/overview/home_page.h\""},
        {"features/profile/widget/model/bad_ui.h", "#include \"ui/custom_toast.h\""},
        // Upwards between the libraries.
        {"core/db/bad_up.cpp", "#include \"tavrikcore/core_error.h\""},
        {"utils/bad_up.cpp", "#include \"singbox/model/core_status.h\""},
        {"core/bad_features.cpp", "#include \"features/profile/data/profile_dao.h\""},
        {"core/bad_ui.cpp", "#include \"ui/custom_toast.h\""},
        {"core/bad_shell.cpp", "#include \"bootstrap.h\""},
        {"tavrikcore/bad_features.cpp", "#include \"features/profile/data/profile_dao.h\""},
        {"singbox/bad_ui.cpp", "#include \"ui/custom_toast.h\""},
        {"ui/bad_features.cpp", "#include \"features/profile/data/profile_dao.h\""},
        {"ui/bad_core.cpp", "#include \"tavrikcore/core_error.h\""},
        {"features/app/widget/bad_shell.cpp", "#include \"bootstrap.h\""},
    };
    PlantedTree tree;
    plantLibraries(tree);
    for (const auto& c : bad) tree.add(c.file, std::string("#pragma once\n// planted\n") + c.include + "\n");

    const auto found = tree.check();
    // Together with the lookup of each file below, the equal count shows that no file is reported
    // twice and no library header is reported at all.
    ASSERT_EQ(found.size(), bad.size());
    for (const auto& c : bad) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const Violation& v) { return v.file == c.file; });
        ASSERT_NE(it, found.end()) << c.file << " was not reported";
        EXPECT_EQ(it->line, 3) << c.file;
        EXPECT_FALSE(it->reason.empty()) << c.file;
    }
}

TEST(IncludeDirection, DownwardIncludesAndWidgetsInTheViewsPass) {
    PlantedTree tree;
    plantLibraries(tree);
    // The ui folder may use core/state and widgets, while the same folder including tavrikcore is
    // among the bad cases above.
    tree.add("ui/notice_widgets.cpp", "#include \"core/state/container.h\"\n#include <QMessageBox>\n");
    tree.add("features/profile/widget/profile_list.cpp",
             "#include \"ui/custom_toast.h\"\n#include \"features/profile/data/profile_dao.h\"\n#include <QListView>\n");
    tree.add("features/app/overview/home_page.cpp", "#include \"features/app/overview/home_page.h\"\n#include <QLabel>\n");
    // The v2 header is not planted anywhere in the tree. An include that leads outside the known
    // folders is no violation.
    tree.add("features/profile/notifier/ok.cpp",
             "#include \"tavrikcore/core_error.h\"\n#include \"core/state/container.h\"\n#include <QTimer>\n"
             "#include \"v2/core.grpc.pb.h\"\n");
    tree.add("tavrikcore/ok.cpp", "#include \"singbox/model/core_status.h\"\n#include \"utils/base64.h\"\n");
    // The bare "container.h" names a neighbour in core/state. QGuiApplication belongs to Qt's GUI
    // module and passes here, whereas QApplication is a widget header and is refused below the
    // views.
    tree.add("core/state/ok.cpp",
             "#include \"container.h\"\n#include \"gen/translations.h\"\n#include <QGuiApplication>\n#include <QString>\n");
    // A commented-out include is no include.
    tree.add("core/commented.cpp", "// #include <QWidget>\n/* #include \"ui/custom_toast.h\"\n#include <QLabel>\n*/\n");
    // The shell sits on top, so it may include the UI library and widget headers. Others including
    // bootstrap.h are reported in the test of bad includes.
    tree.add("bootstrap.cpp", "#include \"bootstrap.h\"\n#include \"ui/custom_toast.h\"\n#include <QApplication>\n");
    EXPECT_TRUE(tree.check().empty());
}

TEST(IncludeDirection, LayersFollowTheFolders) {
    EXPECT_EQ(layerOf("core/state/container.h"), Layer::foundation);
    EXPECT_EQ(layerOf("features/profile/data/profile_dao.h"), Layer::features);
    EXPECT_EQ(layerOf("features/app/widget/app_view.h"), Layer::featuresUi);
    // Only a folder named widget makes a view. A file called widget.h directly under features
    // still counts as logic.
    EXPECT_EQ(layerOf("features/widget.h"), Layer::features);
    EXPECT_EQ(layerOf("bootstrap.cpp"), Layer::shell);
    EXPECT_EQ(layerOf("v2/core.pb.h"), Layer::outside);
    EXPECT_TRUE(mustStayWidgetFree("features/profile/notifier/x.cpp"));
    // A model folder stays free of widgets even inside ui, where the other files may use them.
    EXPECT_TRUE(mustStayWidgetFree("ui/model/list_model.h"));
    EXPECT_FALSE(mustStayWidgetFree("ui/custom_toast.h"));
}

// A feature tree of three features, each with logic and views: home uses profile, which uses
// settings; settings uses nothing.
void plantFeatures(PlantedTree& tree) {
    for (const char* header : {"features/settings/data/settings_store.h", "features/settings/widget/settings_row.h",
                               "features/profile/data/profile_dao.h", "features/profile/widget/profile_tile.h",
                               "features/home/notifier/home_notifier.h", "features/home/overview/home_page.h"})
        tree.add(header, "#pragma once\n");
}

// Builds the basic rules plus the feature uses parsed from the given text.
Rules featureRules(std::string_view declarations) {
    auto uses = parseFeatureUses(declarations);
    // A non-fatal check, because ASSERT cannot be used in a function that returns a value. The
    // error is read only when the check fails, as a passing check does not evaluate its message.
    EXPECT_TRUE(uses.has_value()) << uses.error();
    Rules rules = PlantedTree::rules();
    // After a failed parse this falls back to empty uses, so the helper can still return and the
    // failure is already recorded.
    rules.featureUses = uses.value_or(FeatureUses{});
    return rules;
}

// Uses are not passed on: home declares profile and profile declares settings, but home may not
// include settings itself. The empty list after "settings:" still declares that feature.
constexpr std::string_view kDeclarations = "settings:\nprofile: settings\nhome: profile\n";

TEST(IncludeDirection, AFeatureIncludesWhatItDeclaresAndIsNamedAtTheLineOfAnythingElse) {
    PlantedTree tree;
    plantFeatures(tree);
    // Declared: logic from logic, views from the used feature's logic and views, a file of its own.
    tree.add("features/profile/data/profile_dao.cpp",
             "#include \"features/profile/data/profile_dao.h\"\n#include \"features/settings/data/settings_store.h\"\n");
    tree.add("features/home/overview/home_page.cpp",
             "#include \"features/home/notifier/home_notifier.h\"\n#include \"features/profile/data/profile_dao.h\"\n"
             "#include \"features/profile/widget/profile_tile.h\"\n");
    // Not declared: a feature used by a used feature, and a feature upwards.
    tree.add("features/home/notifier/home_notifier.cpp",
             "#include \"features/home/notifier/home_notifier.h\"\n\n#include \"features/settings/data/settings_store.h\"\n");
    tree.add("features/settings/widget/settings_row.cpp",
             "#include \"features/settings/widget/settings_row.h\"\n#include \"features/profile/widget/profile_tile.h\"\n");

    const auto found = includes::check(tree.root(), featureRules(kDeclarations));
    // The entries are then read by position, so the test also relies on home's file coming before
    // that of settings.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].file, "features/home/notifier/home_notifier.cpp");
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].header, "features/settings/data/settings_store.h");
    EXPECT_EQ(found[0].reason, "features/home does not declare that it uses features/settings");
    EXPECT_EQ(found[1].file, "features/settings/widget/settings_row.cpp");
    EXPECT_EQ(found[1].line, 2);
    EXPECT_EQ(found[1].reason, "features/settings does not declare that it uses features/profile");

    // Without declarations only the layers count.
    EXPECT_TRUE(tree.check().empty());
}

TEST(IncludeDirection, LogicIncludingADeclaredFeaturesViewsIsReportedOnce) {
    PlantedTree tree;
    plantFeatures(tree);
    // home declares profile, so the declaration rule has no objection. The violation comes from
    // the layers alone, since notifier is logic and widget is a view.
    tree.add("features/home/notifier/bad.cpp", "#include \"features/profile/widget/profile_tile.h\"\n");
    const auto found = includes::check(tree.root(), featureRules(kDeclarations));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[0].reason, "the features' logic must not include the features' views (widget, overview)");
}

TEST(IncludeDirection, DeclarationsAreReadAndTheirMistakesNamed) {
    // Comment lines, blank lines and extra spaces after the colon are accepted. The text lists
    // app's uses as settings, common, but the expected value has them the other way round, so the
    // written order is not kept.
    const auto uses = parseFeatureUses("# what each feature uses\n\ncommon:\nsettings:   common\napp: settings common\n");
    ASSERT_TRUE(uses.has_value()) << uses.error();
    EXPECT_EQ(*uses, (FeatureUses{{"common", {}}, {"settings", {"common"}}, {"app", {"common", "settings"}}}));

    struct Case {
        const char* text;
        const char* error;
    };
    for (const auto& c : std::vector<Case>{
             {"common:\nsettings common\n", "line 2: expected \"<feature>: <used feature>...\""},
             {"common:\n: common\n", "line 2: expected \"<feature>: <used feature>...\""},
             {"common:\nsettings: common\ncommon: settings\n", "line 3: common is declared twice"},
             {"common:\nsettings: common\napp: settings routing\n", "line 3: routing is used but not declared"},
         }) {
        const auto parsed = parseFeatureUses(c.text);
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

TEST(IncludeDirection, ALoopAmongTheDeclaredFeaturesIsNamed) {
    // Parsing must succeed even for a text with a loop, because loops are searched for afterwards
    // by featureLoop. An empty list means there is none.
    const auto loopOf = [](std::string_view text) {
        const auto uses = parseFeatureUses(text);
        EXPECT_TRUE(uses.has_value()) << uses.error();
        return featureLoop(uses.value_or(FeatureUses{}));
    };
    using Loop = std::vector<std::string>;
    // A graph with shared features but no loop.
    EXPECT_EQ(loopOf("common:\nsettings: common\nprofile: common settings\napp: common profile settings\n"), Loop{});
    // A loop is written with its first feature repeated at the end, so a feature using itself
    // gives two entries. In the last case app leads to profile, settings, connection and back to
    // profile; app is left out because nothing leads back to it.
    EXPECT_EQ(loopOf("a: a\n"), (Loop{"a", "a"}));
    // The loop alone, without the way into it.
    EXPECT_EQ(loopOf("app: profile\nconnection: profile\nprofile: settings\nsettings: connection\n"),
              (Loop{"profile", "settings", "connection", "profile"}));
}

}  // namespace
}  // namespace zarvo::includes
