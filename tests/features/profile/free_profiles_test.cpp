// The free profile list: downloading and reading it, the region filter, and adding an entry after
// its consent.

#include "core/dialog/recording_dialog_service.h"
#include "core/model/error_object.h"
#include "core/preferences/config_options.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/free_profiles_notifier.h"

#include "features/profile/free_profile_samples.h"
#include "features/profile/profile_test_env.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::freeEntry;

class FreeProfilesTest : public test::ProfileStackTest {
protected:
    std::vector<state::Override> extraOverrides() override {
        return {freeProfilesAddressProvider.overrideWithValue(server.url(QStringLiteral("/free.json"))),
                dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(dialogs))};
    }
    void publish(const nlohmann::json& document, int status = 200) {
        server.serve("/free.json", test::SubscriptionServer::Route{status, {}, document.dump(), false});
    }
    // The settled state of `provider` while one observer holds it.
    template <class P>
    auto settled(const P& provider) {
        auto observed = container->listen(provider, [](const auto&, const auto&) {});
        test::waitUntil([&] { return !container->read(provider).isLoading(); });
        auto out = container->read(provider);
        observed.close();
        scheduler.runDue();  // released: the next showing downloads again
        return out;
    }
    std::vector<QString> titles(const std::vector<FreeProfile>& list) {
        std::vector<QString> out;
        for (const auto& p : list) out.push_back(p.title.en);
        return out;
    }

    std::shared_ptr<RecordingDialogService> dialogs = std::make_shared<RecordingDialogService>();
};

TEST_F(FreeProfilesTest, TheListIsReadInOrderAndOtherStatusesGiveEmptyOrFailed) {
    publish({{"profiles", {freeEntry("One", {"ir"}), freeEntry("Two", {}, std::vector<std::string>{"fragment"})}}});
    auto list = settled(freeProfilesNotifierProvider);
    ASSERT_TRUE(list.isData());
    ASSERT_EQ(titles(*list.valueOrNull()), (std::vector<QString>{QStringLiteral("One"), QStringLiteral("Two")}));
    const FreeProfile& two = list.valueOrNull()->at(1);
    EXPECT_EQ(two.tags.en, (QStringList{QStringLiteral("fast"), QStringLiteral("free")}));
    EXPECT_EQ(two.neededFeatures, QStringList{QStringLiteral("fragment")});
    EXPECT_EQ(list.valueOrNull()->at(0).neededFeatures, std::nullopt);

    // A success other than 200 is the empty list; a missing list fails; so does a title without "fa".
    publish({{"profiles", {freeEntry("One", {})}}}, 204);
    EXPECT_TRUE(settled(freeProfilesNotifierProvider).valueOrNull()->empty());
    server.serve("/free.json", test::SubscriptionServer::Route{404, {}, "Not Found", false});
    EXPECT_TRUE(settled(freeProfilesNotifierProvider).hasError());
    auto noPersian = freeEntry("Bad", {});
    noPersian["title"].erase("fa");
    publish({{"profiles", {freeEntry("One", {}), noPersian}}});
    EXPECT_TRUE(settled(freeProfilesNotifierProvider).hasError());
    server.serve("/free.json", test::SubscriptionServer::Route{200, {}, "<html>", false});
    EXPECT_TRUE(settled(freeProfilesNotifierProvider).hasError());
    // A list nested far beyond the bound of documents from outside is refused before it is read.
    server.serve("/free.json", test::SubscriptionServer::Route{200, {}, std::string(100000, '[') + std::string(100000, ']'), false});
    const auto deep = settled(freeProfilesNotifierProvider);
    ASSERT_TRUE(deep.hasError());
    try {
        deep.errorOrNull()->rethrow();
    } catch (const ErrorObject& error) {
        EXPECT_TRUE(error.toString().contains(QStringLiteral("nests deeper than 64 levels"))) << error.toString().toStdString();
    } catch (...) {
        ADD_FAILURE() << "the refusal is not the app's error";
    }
}

TEST_F(FreeProfilesTest, TheRegionFilterKeepsTheRegionsEntriesAndThoseForEveryRegion) {
    publish({{"profiles", {freeEntry("Iran", {"ir"}), freeEntry("Russia", {"ru", "cn"}), freeEntry("All", {})}}});
    container->notifier(ConfigOptions::region)->update(Region::ir);
    auto observed = container->listen(freeProfilesFilteredByRegionProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(freeProfilesFilteredByRegionProvider).isData(); }));
    EXPECT_EQ(titles(*container->read(freeProfilesFilteredByRegionProvider).valueOrNull()),
              (std::vector<QString>{QStringLiteral("Iran"), QStringLiteral("All")}));
    // Another region filters again without downloading again.
    container->notifier(ConfigOptions::region)->update(Region::cn);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = container->read(freeProfilesFilteredByRegionProvider);
        const auto* list = value.valueOrNull();
        return list && list->size() == 2 && list->front().title.en == QStringLiteral("Russia");
    }));
    EXPECT_EQ(server.hits("/free.json"), 1u);
    container->notifier(ConfigOptions::region)->update(Region::tr);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = container->read(freeProfilesFilteredByRegionProvider);
        const auto* list = value.valueOrNull();
        return list && titles(*list) == std::vector<QString>{QStringLiteral("All")};
    }));
}

TEST_F(FreeProfilesTest, AnEntryIsAddedOnlyAfterItsConsentWithItsOverride) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    auto withFragment = freeEntry("Frag", {}, std::vector<std::string>{"fragment", "unknown"});
    withFragment["sublink"] = server.url(QStringLiteral("/sub")).toStdString();
    auto parsed = parseFreeProfiles(nlohmann::json{{"profiles", {withFragment, freeEntry("Plain", {})}}});
    ASSERT_TRUE(parsed);
    auto observed = container->listen(addProfileNotifierProvider, [](const auto&, const auto&) {});

    dialogs->answers = {false};
    EXPECT_FALSE(run(addFreeProfile(container.get(), parsed->at(0), QStringLiteral("en"))));
    EXPECT_TRUE(profiles().empty());
    EXPECT_EQ(server.hits("/sub"), 0u);

    dialogs->answers = {true};
    EXPECT_TRUE(run(addFreeProfile(container.get(), parsed->at(0), QStringLiteral("fa"))));
    ASSERT_TRUE(test::waitUntil([&] { return profiles().size() == 1; }));
    const auto added = profiles().front();
    ASSERT_TRUE(added.userOverride());
    EXPECT_EQ(*added.userOverride(), (UserOverride{.version = 1, .name = QStringLiteral("fa Frag"), .isAutoUpdateDisable = false,
                                                   .updateInterval = 12, .enableWarp = false, .enablePsiphon = false,
                                                   .enableFragment = true}));
    // Without "needed_features" the three switches stay unset.
    EXPECT_EQ(parsed->at(1).userOverride(QStringLiteral("en")),
              (UserOverride{.version = 1, .name = QStringLiteral("Plain"), .updateInterval = 12}));
}

// The records give back the document they were read from (an absent "needed_features" as null),
// compare and hash by value, and name their fields in their text forms.
TEST(FreeProfilesModelTest, ReadsAndWritesTheSameDocumentAndComparesByValue) {
    auto plain = freeEntry("Plain", {"ir", "cn"});
    const nlohmann::json document{{"profiles", {freeEntry("Frag", {}, std::vector<std::string>{"fragment"}), plain}}};
    const auto model = FreeProfilesModel::fromJson(document);
    ASSERT_TRUE(model) << model.error().toStdString();
    plain["needed_features"] = nullptr;
    const nlohmann::json written = nlohmann::json::parse(model->toJson().dump());
    EXPECT_EQ(written, (nlohmann::json{{"profiles", {document["profiles"][0], plain}}}));
    EXPECT_EQ(model->toJson()["profiles"][1].begin().key(), "region") << "keys in the order of the fields";
    EXPECT_EQ(FreeProfilesModel::fromJson(written).value(), *model);
    EXPECT_FALSE(FreeProfilesModel::fromJson(nlohmann::json{{"profiles", 1}}).has_value());

    const FreeProfile& entry = model->profiles[1];
    EXPECT_EQ(entry.toString(),
              "FreeProfile(region: [ir, cn], title: StringByLocale(en: Plain, fa: fa Plain), "
              "sublink: https://sub.example.com/Plain, tags: ListOfStringByLocale(en: [fast, free], fa: [fa tag]), "
              "consent: StringByLocale(en: Agree to [terms](https://terms.example.com), fa: fa consent), neededFeatures: null)");
    EXPECT_TRUE(model->toString().startsWith("FreeProfilesModel(profiles: [FreeProfile(region: [], title: StringByLocale(en: Frag"));

    FreeProfilesModel copy = *model;
    EXPECT_EQ(qHash(copy), qHash(*model));
    copy.profiles[1].tags.fa = QStringList{QStringLiteral("other")};
    EXPECT_NE(copy, *model);
    EXPECT_NE(qHash(copy), qHash(*model));
    copy = *model;
    copy.profiles[1].neededFeatures = QStringList{};
    EXPECT_NE(copy, *model) << "an empty list is not an absent one";
    EXPECT_NE(qHash(copy.profiles[1]), qHash(model->profiles[1]));
    std::swap(copy.profiles[0], copy.profiles[1]);
    EXPECT_NE(qHash(copy), qHash(*model)) << "in order";
}

}  // namespace
}  // namespace zarvo
