#pragma once
// The screens of the ad stand-in: the full-screen ad canvas ("AdCanvas": a clear "Ad" panel with a
// countdown and, once the ad may be closed, the button "AdCanvas/Panel/CloseButton") and the bottom
// banner strip ("AdBanner/Strip"). Built in code on the current scene, above every game canvas.
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace engine::ads::canvas {

GameObject* buildFullScreenAd(const std::string& kind, std::function<void()> onClose,
                              std::function<void()> onClick);
void setCountdown(GameObject& ad, const std::string& text);
void showCloseButton(GameObject& ad);
GameObject* buildBanner(std::function<void()> onClick);

}  // namespace engine::ads::canvas
