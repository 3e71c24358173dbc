// The social-network SDK start and the game frozen while the SDK reports it hidden.
#include "GameFixture.h"
#include "platform/core/Time.h"
#include "platform/sdk/social/SocialSdk.h"
#include "puzzle/gameManager.h"

using engine::SocialSdk;

namespace {

class FacebookTest : public GameFixture {};

TEST_F(FacebookTest, StartsTheSdkAndActivatesTheApp) {
    start();
    run(0.2);
    EXPECT_TRUE(SocialSdk::IsInitialized());
    EXPECT_EQ(SocialSdk::activations(), 1);
    EXPECT_FALSE(logged("Failed to Initialize the Facebook SDK"));
}

TEST_F(FacebookTest, FailedInitialisationIsLoggedAndTheGameRunsOn) {
    start({"socialAppId="}, {"activeLevel=3"});
    run(0.2);
    EXPECT_TRUE(logged("Failed to Initialize the Facebook SDK"));
    EXPECT_EQ(SocialSdk::activations(), 0);
    // No hide callback without the SDK: the game is never frozen by it.
    SocialSdk::SetGameShown(false);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
    run(0.2);
    EXPECT_EQ(gameManager::Instance()->activeLevelNumber, 3);
}

TEST_F(FacebookTest, HiddenGameStopsTheCountdownAndShownAgainRestoresTimeScaleOne) {
    start({}, {"activeLevel=3"});
    run(0.5);
    ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
    run(0.2);
    gameManager* gm = gameManager::Instance();
    int before = gm->time;

    SocialSdk::SetGameShown(false);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    run(3);
    EXPECT_EQ(gm->time, before) << "the countdown runs on game time";

    engine::Time::timeScale = 0.5f;  // whatever it was before, shown means 1
    SocialSdk::SetGameShown(true);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    run(2.05);
    EXPECT_EQ(gm->time, before - 2);
}

}  // namespace
