// RankManager's fetches and the name registration against the development game server.
#include "ranked/NameChangeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "RankedFixture.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "ranked/GlobalThreeItemUI.h"
#include "server/RestAPI.h"
#include "support/DevServer.h"

namespace {

// Runs the home scene and its real HTTP requests against a local development server. SetUp points
// the configuration at that server and captures the log; a test then builds the scene, pumps
// frames until the replies have arrived, and checks the store, the UI and the log. Tests that need
// a missing server change the address and load it again.
class Online : public RankedFixture {
  protected:
    static testsupport::DevServer& server() {
        // One server is started on first use and shared by the tests, so its players and request
        // counts carry over from one test to the next. That is why names are made unique and
        // counts are compared with a value read beforehand.
        static testsupport::DevServer s({.testFaults = true});
        return s;
    }
    void SetUp() override {
        RankedFixture::SetUp();
        server().resetFaults();
        engine::Config::set("gameServerUrl", server().baseUrl());
        engine::Config::set("httpTimeoutSeconds", 3.0);
        // The addresses have to be loaded again after each change of gameServerUrl; setting the
        // configuration value alone is not enough. TearDown does the same after the reset, so the
        // test address does not linger.
        RestAPI::LoadAddresses();
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
    }
    void TearDown() override {
        engine::Log::setCapture(false);
        engine::Config::reset();
        RestAPI::LoadAddresses();
        RankedFixture::TearDown();
    }
    // Drives the scene and the network together: each round waits briefly for HTTP activity and
    // then ticks one frame. The condition is tested before the deadline, so one that already holds
    // returns true without a tick. On a timeout the result is false, which callers turn into a
    // failure with ASSERT_TRUE.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine::HttpClient::instance().waitForActivity(10);
            scene.tick(kFrame);
        }
        return true;
    }
    bool idle() { return engine::HttpClient::instance().inFlight() == 0; }
    bool logged(const std::string& line) const {
        // The newlines on both sides force a match on a whole line, so "LATEST GAME COUNT: 1" is
        // not found in "LATEST GAME COUNT: 12".
        return ("\n" + engine::Log::captured()).find("\n" + line + "\n") != std::string::npos;
    }
    int requests(const std::string& path) { return server().stats().requests[path]; }
    // The counter separates names within a run and the process id separates runs: with process id
    // 4711 the first call for "other" could give "other1x4711".
    std::string unique(const std::string& base) {
        static int n = 0;
        return base + std::to_string(++n) + "x" + std::to_string(::getpid());
    }
    // A finished game of another player, so the lists have content.
    void othersFinished(int level) {
        server().finishGame(server().registerPlayer(unique("other")), level, 20000);
    }

    // The home scene with RankManager and the name dialog inside the first-run container.
    void buildWithDialog() {
        // Adds the dialog on top of the base scene in a second build step. The input field, its
        // label and the NameChangeManager are linked to each other before endBuild, so the scene
        // does not run with half the references set. Store values and subscriptions that should
        // affect startup must be in place before this call.
        build();
        scene.beginBuild();
        addRankManager();
        engine::GameObject* dialog = object("NameDialog", firstRun);
        dialog->AddComponent<engine::CanvasGroup>();
        names = dialog->AddComponent<NameChangeManager>();
        engine::GameObject* field = object("Field", dialog);
        names->input = field->AddComponent<engine::InputField>();
        names->usernameText = label("Text", field);
        names->input->textComponent = names->usernameText;
        addFeedRowTemplate();
        scene.endBuild();
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        // Popups are looked up among the siblings of the template. Inactive entries and those
        // already marked for destruction are skipped, so the result lists what is on screen now.
        for (auto& c : mm->m_popupMessage->gameObject().parent()->children())
            if (c->activeSelf() && !c->destroyPending())
                out.push_back(c->find("Desc")->GetComponent<engine::Text>()->text);
        return out;
    }
    NameChangeManager* names = nullptr;
};

TEST_F(Online, FirstStartRegistersSilentlyThenFetchesTheListsWithTheNewId) {
    othersFinished(3);
    int registered = 0, latest = 0, feed = 0;
    engine::Subscription a(NameChangeManager::OnRegisterCompleted, [&] { ++registered; });
    engine::Subscription b(RankManager::OnLatestGamesUpdated, [&] { ++latest; });
    engine::Subscription c(RankManager::OnGlobalThreeListUpdated, [&] { ++feed; });
    int rankedBefore = requests("/users/getRankedList");
    buildWithDialog();
    EXPECT_TRUE(firstRun->activeSelf());
    EXPECT_EQ(names->GetComponent<engine::CanvasGroup>()->alpha, 0);
    EXPECT_FALSE(names->GetComponent<engine::CanvasGroup>()->blocksRaycasts);  // the menu below stays usable

    // The feed is announced twice, once for the fetch at startup and once for the fetch after
    // registration. Waiting for idle as well lets the other lists arrive.
    ASSERT_TRUE(pumpUntil([&] { return registered == 1 && feed == 2 && idle(); })) << engine::Log::captured();
    run(0.1f);  // the requests' sequences resume on the frames after their replies
    std::string name = store.GetString("userName");
    EXPECT_EQ(name.rfind("Android", 0), 0u);
    // "Android" has 7 characters and the number 6 digits, which makes 13.
    EXPECT_EQ(name.size(), 13u);
    EXPECT_FALSE(store.GetString("userID").empty());
    EXPECT_TRUE(logged("Username Changed " + name));
    EXPECT_FALSE(names->gameObject().activeSelf());
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_EQ(nameText->text, name);
    // Before the id, only the live feed went out; after it, the leaderboard too.
    EXPECT_EQ(requests("/users/getRankedList"), rankedBefore + 1);
    ASSERT_TRUE(ranks->RankUI);
    ASSERT_TRUE(ranks->LatestGames);
    EXPECT_TRUE(ranks->LatestGames->empty());
    EXPECT_TRUE(logged("LATEST GAME COUNT: 0"));
    // An empty list is stored and logged, but the update event is not raised for it.
    EXPECT_EQ(latest, 0);
    ASSERT_TRUE(ranks->GlobalThreeItems);
    EXPECT_FALSE(ranks->GlobalThreeItems->empty());
}

TEST_F(Online, WithoutAServerTheSilentRegistrationFailsAndRunsAgainWhenTheDialogIsShownAgain) {
    engine::Config::set("gameServerUrl", "http://127.0.0.1:1");
    RestAPI::LoadAddresses();
    buildWithDialog();
    ASSERT_TRUE(pumpUntil([&] { return messages().size() == 1 && idle(); }));
    // With no stored name the dialog registers by itself, and the refused connection shows as this
    // one message while the dialog stays open.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Connection Error!"}));
    EXPECT_TRUE(store.GetString("userName").empty());
    EXPECT_TRUE(store.GetString("userID").empty());
    EXPECT_TRUE(names->gameObject().activeInHierarchy());
    run(2.6f);
    EXPECT_TRUE(messages().empty());  // the message goes after 2.5 s

    engine::Config::set("gameServerUrl", server().baseUrl());
    RestAPI::LoadAddresses();
    // Hiding and showing the container enables the dialog again, and that starts a new
    // registration, now with a reachable server.
    firstRun->SetActive(false);
    firstRun->SetActive(true);
    ASSERT_TRUE(pumpUntil([&] { return !store.GetString("userID").empty() && idle(); }));
    EXPECT_FALSE(names->gameObject().activeSelf());
}

// A generated name someone already has is not the player's fault: another is drawn, without a message.
TEST_F(Online, ATakenGeneratedNameDrawsAnother) {
    // Seeding the generator reveals the first name the dialog will draw. That name is registered
    // for someone else and the same seed is set again, so the dialog's first attempt must collide.
    // This relies on nothing else drawing a random number before the dialog does.
    engine::Random::seed(4242);
    std::string first = "Android" + std::to_string(engine::Random::Range(100000, 1000000));
    server().registerPlayer(first);
    engine::Random::seed(4242);
    int before = requests("/users/register");
    int registered = 0, failed = 0;
    engine::Subscription a(NameChangeManager::OnRegisterCompleted, [&] { ++registered; });
    engine::Subscription b(NameChangeManager::OnRegisterFailed, [&] { ++failed; });
    buildWithDialog();
    ASSERT_TRUE(pumpUntil([&] { return registered == 1 && idle(); })) << engine::Log::captured();
    std::string name = store.GetString("userName");
    EXPECT_NE(name, first);
    EXPECT_EQ(name.rfind("Android", 0), 0u);
    // One request for the refused name and one for its replacement.
    EXPECT_EQ(requests("/users/register"), before + 2);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(failed, 0);
}

// Started without a server: the leaderboard does not spin for a fetch that never went out, going home
// registers once the server is there, and no message interrupts offline play meanwhile.
TEST_F(Online, StartedOfflineTheRegistrationRunsAgainWhenHomeShows) {
    engine::Config::set("gameServerUrl", "http://127.0.0.1:1");
    RestAPI::LoadAddresses();
    int failed = 0;
    engine::Subscription f(NameChangeManager::OnRegisterFailed, [&] { ++failed; });
    buildWithDialog();
    ASSERT_TRUE(pumpUntil([&] { return failed == 1 && idle(); }));
    EXPECT_FALSE(ranksLoading->activeSelf());
    EXPECT_FALSE(names->registering());
    // Lets the startup message expire, so the empty list checked after the next failure proves
    // that the retry showed none.
    run(2.6f);

    mm->HomeButton();  // still offline: tried again, quietly
    ASSERT_TRUE(pumpUntil([&] { return failed == 2 && idle(); }));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(store.GetString("userID").empty());

    engine::Config::set("gameServerUrl", server().baseUrl());
    RestAPI::LoadAddresses();
    mm->HomeButton();
    mm->HomeButton();  // a registration under way is not started twice
    int before = requests("/users/register");
    ASSERT_TRUE(pumpUntil([&] { return !store.GetString("userID").empty() && idle(); }));
    run(0.1f);
    EXPECT_EQ(requests("/users/register"), before + 1);
    EXPECT_EQ(nameText->text, store.GetString("userName"));
    EXPECT_TRUE(menu->activeSelf());
}

// RANKED without a player registers first; when that fails the spinner stops and no start request goes
// out with an empty player id.
TEST_F(Online, RankedWithoutAPlayerNeverSendsAnEmptyId) {
    engine::Config::set("gameServerUrl", "http://127.0.0.1:1");
    RestAPI::LoadAddresses();
    int failed = 0;
    engine::Subscription f(NameChangeManager::OnRegisterFailed, [&] { ++failed; });
    buildWithDialog();
    ASSERT_TRUE(pumpUntil([&] { return failed == 1 && idle(); }));
    // The message from the startup failure has to be gone first, so that the one found later
    // belongs to the button press.
    run(2.6f);
    mm->OnRankedButtonPressed();
    EXPECT_TRUE(rankedLoading->activeSelf()) << "the registration is under way";
    EXPECT_TRUE(names->registering());
    ASSERT_TRUE(pumpUntil([&] { return failed == 2 && idle(); }));
    EXPECT_FALSE(rankedLoading->activeSelf());
    EXPECT_EQ(messages(), (std::vector<std::string>{"Connection Error!"}));
    EXPECT_EQ(engine::Log::captured().find("startGame"), std::string::npos) << engine::Log::captured();
}

TEST_F(Online, AppliedNamesAreCheckedSentAndStoredAsTheServerAnswers) {
    std::string taken = unique("Taken");
    server().registerPlayer(taken);
    // With a name and an id stored, building the scene does not register silently, and both values
    // serve as markers for what a refused name must leave untouched.
    store.SetString("userName", "Old");
    store.SetString("userID", "old-id");
    buildWithDialog();
    firstRun->SetActive(true);                                        // opened by the player
    EXPECT_EQ(names->GetComponent<engine::CanvasGroup>()->alpha, 1);  // a stored name: a visible form
    int registered = 0;
    engine::Subscription a(NameChangeManager::OnRegisterCompleted, [&] { ++registered; });
    int before = requests("/users/register");

    names->usernameText->text = "Abc";
    names->ApplyPressed();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Username is too short!"}));
    EXPECT_TRUE(logged("Username is too short"));
    // Two characters outside the basic plane count four units.
    EXPECT_EQ(NameChangeManager::Utf16Length("\xF0\x9F\x90\xA6\xF0\x9F\x90\xA6"), 4u);
    EXPECT_EQ(NameChangeManager::Utf16Length("Abc"), 3u);
    // The accented letters take two bytes each in UTF-8 but one unit in UTF-16, so these five
    // bytes count as 3.
    EXPECT_EQ(NameChangeManager::Utf16Length("\xC3\xA9t\xC3\xA9"), 3u);

    names->usernameText->text = taken;
    names->ApplyPressed();
    // The request count is part of the condition, so the wait cannot end before the server has
    // seen the registration.
    ASSERT_TRUE(pumpUntil([&] { return idle() && requests("/users/register") == before + 1; }));
    run(0.1f);
    EXPECT_TRUE(logged("Username already exists"));
    EXPECT_EQ(store.GetString("userID"), "old-id");
    EXPECT_EQ(store.GetString("userName"), "Old");

    std::string fresh = unique("Fresh");
    names->usernameText->text = fresh;
    names->ApplyPressed();
    ASSERT_TRUE(pumpUntil([&] { return registered == 1 && idle(); }));
    EXPECT_EQ(store.GetString("userName"), fresh);
    // Registering a new name also brings a new player id, which replaces the stored one.
    EXPECT_NE(store.GetString("userID"), "old-id");
    EXPECT_FALSE(names->gameObject().activeSelf());
    EXPECT_EQ(requests("/users/register"), before + 2);  // the short name was never sent
}

TEST_F(Online, RandomProposalFillsTheFieldAndTheLabel) {
    store.SetString("userName", "Someone");
    buildWithDialog();
    firstRun->SetActive(true);
    for (int i = 0; i < 20; ++i) {
        names->CreateRandomUserName();
        const std::string t = names->input->text;
        // "User" plus five digits makes 9 characters, and the range check below matches 10000 to
        // 99999.
        ASSERT_EQ(t.size(), 9u) << t;
        EXPECT_EQ(t.rfind("User", 0), 0u);
        EXPECT_TRUE(names->input->isFocused());
        // Focus is dropped at the end of each round, so the check in the next round shows that the
        // call sets it again.
        names->input->DeactivateInputField();
        EXPECT_EQ(names->usernameText->text, t);
        int n = std::stoi(t.substr(4));
        EXPECT_GE(n, 10000);
        EXPECT_LE(n, 99999);
    }
}

TEST_F(Online, FailedLiveFeedStillAnnouncesAndRankingsRaiseOnlyWithEntries) {
    std::string me = server().registerPlayer(unique("me"));
    store.SetString("userName", "me");
    store.SetString("userID", me);
    int feed = 0, rankings = 0;
    engine::Subscription a(RankManager::OnGlobalThreeListUpdated, [&] { ++feed; });
    engine::Subscription b(RankManager::OnGameRankUsersUpdated, [&] { ++rankings; });
    // Makes the next feed request fail with status 500. The event must still be raised and the
    // spinner stopped, while the list itself stays unset.
    server().failNext(1, 500, "/users/getGlobalLastThreeGames");
    buildWithDialog();
    ASSERT_TRUE(pumpUntil([&] { return feed == 1 && idle(); }));
    EXPECT_FALSE(ranks->GlobalThreeItems);
    EXPECT_FALSE(feedLoading->activeSelf());

    // The ranking of an unknown game is empty: stored, no event.
    store.SetString("gameID", "nothing");
    ranks->GameRankUsersRequest();
    // No event comes for an empty ranking, so the log line is what shows that the reply was
    // handled.
    ASSERT_TRUE(pumpUntil([&] { return idle() && logged("GAME RANK USERS COUNT: 0"); }));
    EXPECT_EQ(rankings, 0);

    othersFinished(6);
    // Two players have now finished level 6, with 20000 and 15000, so the ranking of this game is
    // expected to hold two entries and to raise the event once.
    std::string game = server().finishGame(me, 6, 15000);
    store.SetString("gameID", game);
    ranks->GameRankUsersRequest();
    ASSERT_TRUE(pumpUntil([&] { return rankings == 1 && idle(); }));
    EXPECT_EQ(ranks->GameRankUsers->size(), 2u);
    EXPECT_TRUE(logged("GAME RANK USERS COUNT: 2"));

    // Going home fetches the three lists again.
    int feedBefore = feed;
    mm->HomeButton();
    // The player has finished one game by now, so the list that is fetched has one entry and the
    // button for it appears.
    ASSERT_TRUE(pumpUntil([&] { return feed == feedBefore + 1 && logged("LATEST GAME COUNT: 1"); }));
    ASSERT_TRUE(ranks->LatestGames);
    EXPECT_EQ(ranks->LatestGames->size(), 1u);
    EXPECT_TRUE(latest->activeSelf());  // the latest-games button
}

}  // namespace
