/*
 * Hands the game's component types to the engine's registry, so that objects described in data can
 * be given them by name. All of it happens in one function of plain calls, which run when the
 * program asks for them and so do not depend on the order of static initialisation. Each call
 * names a class as a template argument, and the header that defines the class is included above
 * it. A new component therefore needs two edits here, its include and its add line.
 */
#include "GameTypes.h"

// SocketManager's implicit constructor, made here, needs the whole socket client.
#include "ambience/AmbienceManager.h"
#include "ambience/LightManager.h"
#include "platform/net/SocketIoClient.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"
#include "puzzle/Level.h"
#include "puzzle/Tree.h"
#include "puzzle/combo_manager.h"
#include "puzzle/gameManager.h"
#include "puzzle/inventoryManager.h"
#include "puzzle/landingSlot.h"
#include "puzzle/scoreUI.h"
#include "puzzle/tapManager.h"
#include "puzzle/timeEndPopup.h"
#include "puzzle/tutorialManager.h"
#include "puzzle/tutorialMission.h"
#include "ranked/DetailsPopupUI.h"
#include "ranked/GameRankUserItemUI.h"
#include "ranked/GlobalThreeItemUI.h"
#include "ranked/LatestGameItemUI.h"
#include "ranked/LatestGamesUI.h"
#include "ranked/NameChangeManager.h"
#include "ranked/RankItemUI.h"
#include "ranked/RankListUI.h"
#include "ranked/RankManager.h"
#include "ranked/RankedFinishManager.h"
#include "ranked/TopRankItemUI.h"
#include "server/RestAPI.h"
#include "server/SocketManager.h"
#include "services/AdsManager.h"
#include "services/EventLogger.h"
#include "services/FacebookManager.h"
#include "services/RemoteConfig.h"
#include "services/UserAuth.h"
#include "shell/LoadingHUD.h"
#include "shell/MenuUI.h"
#include "shell/NumberCounterUpdater.h"
#include "shell/alertManager.h"
#include "shell/animatedNumber.h"
#include "shell/finish_manager.h"
#include "shell/main_manager.h"
#include "shell/pauseManager.h"
#include "shell/popupMessage.h"
#include "shell/rewardArea.h"
#include "shell/soundManager.h"
#include "shell/ui_manager.h"

// No guard stops a second run, which would repeat every add, so the caller has to keep to a single
// call.
void registerGameTypes() {
    using engine::ComponentRegistry;
    // The template argument is checked by the compiler, so a renamed or deleted class stops the
    // build here. Names written in scene data get no such check at this point and have to be
    // changed along with the class.
    ComponentRegistry::add<timeEndPopup>();
    ComponentRegistry::add<combo_manager>();
    ComponentRegistry::add<tapManager>();
    ComponentRegistry::add<gameManager>();
    ComponentRegistry::add<inventoryManager>();
    ComponentRegistry::add<tutorialManager>();
    ComponentRegistry::add<tutorialMission>();
    ComponentRegistry::add<scoreUI>();
    ComponentRegistry::add<Bird>();
    ComponentRegistry::add<Tree>();
    ComponentRegistry::add<landingSlot>();
    ComponentRegistry::add<Level>();
    ComponentRegistry::add<Branch>();
    ComponentRegistry::add<ui_manager>();
    ComponentRegistry::add<animatedNumber>();
    ComponentRegistry::add<soundManager>();
    ComponentRegistry::add<finish_manager>();
    ComponentRegistry::add<pauseManager>();
    ComponentRegistry::add<NumberCounterUpdater>();
    ComponentRegistry::add<alertManager>();
    ComponentRegistry::add<popupMessage>();
    ComponentRegistry::add<LoadingHUD>();
    ComponentRegistry::add<MenuUI>();
    ComponentRegistry::add<rewardArea>();
    ComponentRegistry::add<main_manager>();
    ComponentRegistry::add<SocketManager>();
    ComponentRegistry::add<RestAPI>();
    ComponentRegistry::add<RankManager>();
    ComponentRegistry::add<NameChangeManager>();
    ComponentRegistry::add<LatestGameItemUI>();
    ComponentRegistry::add<GameRankUserItemUI>();
    ComponentRegistry::add<DetailsPopupUI>();
    ComponentRegistry::add<RankListUI>();
    ComponentRegistry::add<LatestGamesUI>();
    ComponentRegistry::add<RankItemUI>();
    ComponentRegistry::add<GlobalThreeItemUI>();
    ComponentRegistry::add<RankedFinishManager>();
    ComponentRegistry::add<TopRankItemUI>();
    ComponentRegistry::add<UserAuth>();
    ComponentRegistry::add<EventLogger>();
    ComponentRegistry::add<AdsManager>();
    ComponentRegistry::add<RemoteConfig>();
    ComponentRegistry::add<FacebookManager>();
    // These two meet at run time through AmbienceManager's static OnDarknessChanged event, so
    // their order here has no bearing on that link.
    ComponentRegistry::add<LightManager>();
    ComponentRegistry::add<AmbienceManager>();
}
