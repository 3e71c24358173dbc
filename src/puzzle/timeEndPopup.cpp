/*
 * Passes the restart to the game hub, then hides its own popup object.
 */
#include "puzzle/timeEndPopup.h"

#include "platform/core/GameObject.h"
#include "puzzle/gameManager.h"

void timeEndPopup::restartPressed() {
    if (gameManager* gm = gameManager::Instance()) gm->nextLevelButtonAction();
    gameObject().SetActive(false);
}
