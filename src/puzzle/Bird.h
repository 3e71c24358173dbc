#pragma once
// A bird on the board: its kind, the slot it sits on or flies to, and its flight.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

class landingSlot;
namespace engine {
class Animator;
class AudioSource;
class Outline;
}  // namespace engine

class Bird : public engine::Component {
    ENGINE_COMPONENT(Bird)
  public:
    // takeoff and flying name one state.
    enum class state { touchDown = 2, flying = 1, idle = 0, takeoff = 1 };

    engine::AudioClip tapSound;
    engine::Ref<engine::AudioSource> audioSource;
    float birdYOffset = 0;
    engine::Ref<engine::Transform> freedomPlace;
    bool hasFreedom = false;
    engine::Ref<engine::Outline> outline;
    float speed = 1;
    engine::Ref<engine::Animator> anim;
    bool initialPlaced = false;
    state _activeState = state::idle;
    engine::Ref<landingSlot> activeSlot;
    std::string m_name;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    state activeState() const { return _activeState; }
    // Setting touchDown runs the row check of the branch, then the landing notice.
    void setActiveState(state s);

    void flyToLandingSlot(landingSlot* slot);
    void giveFreedom(engine::Transform* place);
    void birdSelected();
    void birdDeSelected();
    bool isSelectable();
    void flyTowardsSlot() { setActiveState(state::flying); }
    landingSlot* getActiveSlot() const { return activeSlot.get(); }
    engine::Vector3 getCorrectedSlotPosition() const;
    float getDistanceToActiveSlot() const;
    float getDistanceToFreedomPlace() const;
    void rotateTowardsObject(const engine::Transform& target);
    void SetRenderQueue(int queue);
};

ENGINE_ENUM_NAMES(Bird::state, {Bird::state::touchDown, "touchDown"}, {Bird::state::flying, "flying"},
                  {Bird::state::idle, "idle"})
