/*
 * Drives one bird of the board from flight to landing and, when its row is cleared, to release.
 * flyToLandingSlot claims a slot and starts the flight, and Update then carries the bird there
 * frame by frame. On arrival the state becomes touchDown, which makes the branch look for a row at
 * once. If the row is complete the branch calls giveFreedom, which takes the slot away, so Update
 * follows its release path until the object is destroyed. activeSlot, hasFreedom and _activeState
 * together decide which path a frame takes.
 */
#include "puzzle/Bird.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Animator.h"
#include "puzzle/Branch.h"
#include "puzzle/gameManager.h"
#include "puzzle/landingSlot.h"
#include "puzzle/savedProgress.h"
#include "puzzle/tutorialMission.h"
#include "shell/main_manager.h"
#include "shell/soundManager.h"

void Bird::fields(engine::FieldVisitor& v) {
    v.field("tapSound", tapSound);
    v.field("audioSource", audioSource);
    v.field("birdYOffset", birdYOffset);
    v.field("freedomPlace", freedomPlace);
    v.field("hasFreedom", hasFreedom);
    v.field("outline", outline);
    v.field("speed", speed);
    v.field("initialPlaced", initialPlaced);
    v.field("_activeState", _activeState);
    v.field("activeSlot", activeSlot);
    v.field("m_name", m_name);
}

void Bird::Awake() {
    outline = GetComponent<engine::Outline>();
    if (outline) outline->setEnabled(false);
    audioSource = GetComponentInChildren<engine::AudioSource>(true);
}

void Bird::OnEnable() {
    SetRenderQueue(3500);
}

// The state is stored before the row check runs, because that check can come back into this bird:
// checkSlots may call giveFreedom, which clears activeSlot. gameManager is told of the landing
// afterwards in either case, so birdLandedToSlot can receive a bird that no longer has a slot.
void Bird::setActiveState(state s) {
    _activeState = s;
    if (!anim) anim = GetComponent<engine::Animator>();
    // The enum's numbers are the animator's values: 0 idle, 1 flying, 2 touchDown. Renumbering the
    // enum would change which animation plays.
    if (anim) anim->SetInteger("AnimationPar", int(s));
    if (s == state::touchDown && activeSlot) {
        if (Branch* branch = activeSlot->getBranch()) branch->checkSlots();
        if (gameManager* gm = gameManager::Instance()) gm->birdLandedToSlot(this);
    }
}

namespace {
// Below this a landed bird's turn into its heading no longer shows (a twentieth of a pixel on a phone):
// it takes the heading then, so that a still board draws the same frame again.
constexpr float kSettledDegrees = 0.05f;
}  // namespace

void Bird::Update() {
    const float dt = engine::Time::deltaTime;
    engine::Transform& t = transform();
    // Needs a slot as well as the flying state. A released bird is also flying but has none, and
    // so falls through to the hasFreedom path.
    if (_activeState == state::flying && activeSlot) {
        const engine::Vector3 target = getCorrectedSlotPosition();
        t.setPosition(engine::Vector3::MoveTowards(t.position(), target, speed * dt));
        // The first flight, which brings the bird to its starting slot, keeps the rotation it was
        // given; later flights turn towards the slot.
        if (initialPlaced) rotateTowardsObject(activeSlot->transform());
        // Close enough counts as landed. The gap of up to 0.1 is closed by the touchDown path,
        // which puts the bird exactly on its slot. Leaving the flying state here also means one
        // row check per landing.
        if (engine::Vector3::Distance(t.position(), target) < 0.1f) {
            initialPlaced = true;
            setActiveState(state::touchDown);
        }
    } else if (hasFreedom) {
        // Released: taps no longer hit the bird.
        if (auto* box = GetComponent<engine::BoxCollider>()) engine::Destroy(box);
        // Repeated in every released frame. With activeSlot null it sets the animation and
        // triggers no row check.
        setActiveState(state::flying);
        if (freedomPlace) {
            t.setPosition(
                engine::Vector3::MoveTowards(t.position(), freedomPlace->position(), speed * dt * 2));
            rotateTowardsObject(*freedomPlace);
        }
        // Without a freedomPlace the distance is -1, which also passes this test, so such a bird
        // is destroyed in its first released frame.
        if (getDistanceToFreedomPlace() < 1) engine::Destroy(&gameObject());
    } else if (_activeState == state::touchDown) {
        // A landed bird stays on its slot when the trees move (the extra branch's tall layout).
        if (activeSlot) t.setPosition(getCorrectedSlotPosition());
        Branch* branch = activeSlot ? activeSlot->getBranch() : nullptr;
        float heading = branch && branch->m_side == Branch::side::left ? 270.0f : 90.0f;
        engine::Vector3 e = t.eulerAngles();
        float pitch = engine::Mathf::DeltaAngle(e.x, 0);
        // The signed shortest way round: from 350 to a heading of 90 it gives +100, not -260.
        float turn = engine::Mathf::DeltaAngle(e.y, heading);
        // Settled into its heading: nothing left to ease.
        if (std::abs(pitch) < kSettledDegrees && std::abs(turn) < kSettledDegrees) {
            if (pitch != 0 || turn != 0) t.setEulerAngles({0, heading, e.z});
            return;
        }
        // A share of the remaining angle is turned per frame, so the motion slows towards the end.
        // With dt 0.02, c2 is 0.04 and a turn of 100 degrees moves 4. The clamp stops a frame
        // longer than a third of a second from overshooting.
        float c3 = engine::Mathf::Clamp01(3 * dt);
        float c2 = engine::Mathf::Clamp01(2 * dt);
        t.setEulerAngles({e.x + c3 * pitch, e.y + c2 * turn, e.z});
    }
}

// Moves the bird's claim from its old slot to the new one, then starts the flight. The claim is
// made at take-off, so the target counts as taken while the bird is still in the air. Flying to
// the slot it already holds is accepted: the slot is freed and taken again.
void Bird::flyToLandingSlot(landingSlot* slot) {
    if (!slot) {
        engine::Log::info("slot null returned ");
        return;
    }
    gameManager* gm = gameManager::Instance();
    bool shuffle = gm && gm->shuffleActive;
    birdDeSelected();
    // A refused move keeps the bird on its old slot, so that slot must stay taken.
    Bird* occupant = slot->getActiveBird();
    // During a shuffle a bird may enter a taken slot, since the occupant is expected to move as
    // well.
    if (occupant && occupant != this && !shuffle) {
        engine::Log::info(slot->gameObject().name + " full " + occupant->gameObject().name + "but bird " +
                          gameObject().name + " want to lands there");
        return;
    }
    // In a shuffle or swap another bird may already have claimed the old slot; freeing it
    // unconditionally would erase that bird's claim.
    if (activeSlot && activeSlot->getActiveBird() == this) activeSlot->setSlotFree();
    activeSlot = slot;
    slot->setBird(this);
    setActiveState(state::flying);
    if (gm) {
        tutorialMission* mission = gm->isTutorialActive();
        if (mission && mission->m_mission == tutorialMission::mission::selectBranch &&
            mission->willSelectBranch.get() == slot->getBranch())
            mission->branchSelected(slot->getBranch());
    }
}

void Bird::giveFreedom(engine::Transform* place) {
    // A second call does nothing, so a bird is reported to addReleasedBird once.
    if (hasFreedom) return;
    freedomPlace = place;
    hasFreedom = true;
    if (activeSlot && activeSlot->getActiveBird() == this) activeSlot->setSlotFree();
    // Clearing the slot is what turns Update from the slot flight to the release flight.
    activeSlot = nullptr;
    if (gameManager* gm = gameManager::Instance()) gm->addReleasedBird(this);
    // The collider goes in the bird's next per-frame step, not here: the row's combo popup, shown after
    // every bird of the row is released, is placed over the middle bird's collider.
}

void Bird::birdSelected() {
    if (outline) outline->setEnabled(true);
    if (tapSound && audioSource) {
        audioSource->clip = tapSound;
        audioSource->Play();
    }
    gameManager* gm = gameManager::Instance();
    tutorialMission* mission = gm ? gm->isTutorialActive() : nullptr;
    if (mission && mission->m_mission == tutorialMission::mission::selectBird &&
        mission->willSelectBirdSlot && mission->willSelectBirdSlot->getActiveBird() == this)
        mission->birdSelected(this);
}

void Bird::birdDeSelected() {
    if (outline) outline->setEnabled(false);
}

// Tells whether a tap may pick this bird: it must have landed, be the one a running tutorial asks
// for, and have no bird in the slot just in front. It is not a pure query, since a blocked bird on
// levels up to 6 also plays a sound and shows a message.
bool Bird::isSelectable() {
    if (!activeSlot || _activeState != state::touchDown) return false;
    gameManager* gm = gameManager::Instance();
    if (tutorialMission* mission = gm ? gm->isTutorialActive() : nullptr) {
        if (mission->m_mission != tutorialMission::mission::selectBird || !mission->willSelectBirdSlot ||
            mission->willSelectBirdSlot->getActiveBird() != this)
            return false;
    }
    landingSlot* front = activeSlot->nextSlot();
    if (activeSlot->index == 0 || !front || !front->isFull()) return true;
    if (savedProgress::getActiveLevel() <= 6) {
        engine::Log::info("Next Slot Full");
        if (auto* sm = soundManager::Instance()) sm->playRandomSound(soundManager::soundType::wrongTap);
        if (auto* mm = main_manager::Instance()) {
            engine::GameObject* msg = mm->initPopupMessage("You can select only first bird!",
                                                           {0, float(engine::Screen::height) / -3.3f});
            if (msg) engine::Destroy(msg, 2.5f);
        }
    }
    return false;
}

engine::Vector3 Bird::getCorrectedSlotPosition() const {
    if (!activeSlot) return transform().position();
    engine::Vector3 p = activeSlot->transform().position();
    // The offset lowers the bird: a slot at y 5 with birdYOffset 0.3 gives 4.7.
    p.y -= birdYOffset;
    return p;
}

float Bird::getDistanceToActiveSlot() const {
    // Infinity keeps a bird without a slot from passing any "near enough" comparison.
    if (!activeSlot) return std::numeric_limits<float>::infinity();
    return engine::Vector3::Distance(transform().position(), getCorrectedSlotPosition());
}

float Bird::getDistanceToFreedomPlace() const {
    if (!freedomPlace) return -1;
    return engine::Vector3::Distance(transform().position(), freedomPlace->position());
}

void Bird::rotateTowardsObject(const engine::Transform& target) {
    engine::Transform& t = transform();
    engine::Vector3 d = target.position() - t.position();
    engine::Vector3 f =
        engine::Vector3::RotateTowards(t.forward(), d, speed * engine::Time::deltaTime * 0.2f, 0);
    t.setRotation(engine::Quaternion::LookRotation(f, engine::Vector3::up()));
}

void Bird::SetRenderQueue(int queue) {
    // Clones share their template's materials until one of them draws differently. Every bird does this
    // as it is made, so the list of renderers is kept from one bird to the next.
    thread_local std::vector<engine::MeshRenderer*> renderers;
    renderers.clear();
    gameObject().GetComponentsInChildren(renderers, true);
    for (auto* r : renderers) {
        // Materials are compared before edit() is called, so renderers already on this queue go on
        // sharing theirs.
        auto differs = [&](const engine::Material& m) { return m.renderQueue != queue; };
        if (std::any_of(r->materials.begin(), r->materials.end(), differs))
            for (auto& m : r->materials.edit()) m.renderQueue = queue;
    }
}
