/*
 * Keeps the row of slots of one branch and clears groups of equal birds from it. Slots are ordered
 * by index with 0 at the front, and the neighbour lookups, free-slot choice and row check depend
 * on that order. A landing bird calls checkSlots, which passes runs of equal names to
 * sequentialDetected; a long enough run is released and the branch may then fall. Shuffling moves
 * the birds through flyToLandingSlot, as ordinary moves do.
 */
#include "puzzle/Branch.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/math/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "puzzle/Bird.h"
#include "puzzle/gameManager.h"
#include "puzzle/landingSlot.h"
#include "puzzle/savedProgress.h"
#include "services/RemoteConfig.h"

void Branch::fields(engine::FieldVisitor& v) {
    v.field("meshCollider", meshCollider);
    v.field("branchIndex", branchIndex);
    v.field("rb", rb);
    v.field("m_side", m_side);
    v.field("slots", slots);
}

void Branch::Awake() {
    meshCollider = GetComponent<engine::MeshCollider>();
    rb = GetComponent<engine::Rigidbody>();
    // Empty references go first because the sort reads the index through each one. After sorting,
    // slotAt can use a slot's index as its position, provided the indexes run from 0 without gaps.
    std::erase_if(slots, [](const engine::Ref<landingSlot>& s) { return !s; });
    std::stable_sort(slots.begin(), slots.end(),
                     [](const auto& a, const auto& b) { return a->index < b->index; });
}

landingSlot* Branch::slotAt(int position) const {
    if (position < 0 || position >= int(slots.size())) return nullptr;
    return slots[size_t(position)].get();
}

landingSlot* Branch::nextSlot(const landingSlot* slot) const {
    if (!slot || slot->index == 0) return nullptr;
    return slotAt(slot->index - 1);
}

landingSlot* Branch::previousSlot(const landingSlot* slot) const {
    if (!slot || slot->index == int(slots.size()) - 1) return nullptr;
    return slotAt(slot->index + 1);
}

std::vector<landingSlot*> Branch::getFreeSlots() const {
    std::vector<landingSlot*> out;
    for (auto& s : slots)
        if (s && !s->isFull()) out.push_back(s.get());
    return out;
}

std::vector<landingSlot*> Branch::getFullSlots() const {
    std::vector<landingSlot*> out;
    for (auto& s : slots)
        if (s && s->isFull()) out.push_back(s.get());
    return out;
}

std::vector<Bird*> Branch::getBirdsOnBranch() const {
    std::vector<Bird*> out;
    for (landingSlot* s : getFullSlots()) out.push_back(s->getActiveBird());
    return out;
}

landingSlot* Branch::getBestFreeSlot() const {
    auto free = getFreeSlots();
    // The list is front first, so its last entry is the furthest back: with slots 2 and 3 of four
    // taken, this is slot 1.
    return free.empty() ? nullptr : free.back();
}

void Branch::swapBird(Bird* bird, landingSlot* swap_slot) {
    if (!bird || !swap_slot) return;
    // Both sides are read before the first move, which overwrites them. Exchanging two birds needs
    // shuffleActive, as flyToLandingSlot otherwise refuses a taken slot.
    engine::Ref<Bird> other = swap_slot->activeBird;
    engine::Ref<landingSlot> birdSlot = bird->activeSlot;
    bird->flyToLandingSlot(swap_slot);
    if (other && birdSlot) other->flyToLandingSlot(birdSlot.get());
}

// Walks the row front to back collecting neighbours with the same m_name. A different bird or an
// empty slot ends the run: A A A B reports three A, then starts again with B.
void Branch::checkSlots() {
    std::vector<Bird*> run;
    for (auto& s : slots) {
        Bird* b = s ? s->getActiveBird() : nullptr;
        if (b && run.empty()) {
            run.push_back(b);
        } else if (b && b->m_name == run.front()->m_name) {
            run.push_back(b);
        } else {
            if (run.size() > 1) sequentialDetected(run);
            run.clear();
            if (b) run.push_back(b);
        }
    }
    // A run that reaches the last slot has nothing after it to end it, so it is reported here.
    if (run.size() > 1) sequentialDetected(run);
}

void Branch::sequentialDetected(std::vector<Bird*> birds) {
    gameManager* gm = gameManager::Instance();
    if (!gm || int(birds.size()) < gm->groupCount) return;
    engine::Transform* place = nullptr;
    // One place is drawn for the whole group, so its birds leave together.
    if (!gm->freedomPlaces.empty()) {
        auto& p = gm->freedomPlaces[size_t(engine::Random::Range(0, int(gm->freedomPlaces.size())))];
        place = p.get();
    }
    Bird* middle = nullptr;
    for (Bird* b : birds) {
        // Read before giveFreedom, which clears activeSlot. Index 1 is the middle of a row in
        // slots 0 to 2; a run that starts further back leaves middle null.
        if (b->activeSlot && b->activeSlot->index == 1) middle = b;
        b->giveFreedom(place);
    }
    gm->correctRow(middle);
    crushBranch();
}

void Branch::crushBranch() {
    if (savedProgress::getActiveLevel() < 3) return;
    int r = engine::Random::Range(0, 100);
    int level = savedProgress::getActiveLevel();
    // The chance grows with the level: with a multiplier of 1, level 20 falls on a draw of 20 or
    // less.
    if (RemoteConfig::crushBranchMultiplier * float(level) < float(r)) return;
    if (!rb) return;
    // A kinematic body ignores forces, so this must come before the push. The push points away
    // from the camera; without a camera gravity alone acts.
    rb->isKinematic = false;
    rb->useGravity = true;
    engine::Camera* cam = engine::Camera::main();
    engine::Vector3 d =
        cam ? (transform().position() - cam->transform().position()).normalized() : engine::Vector3{};
    rb->AddTorque(d * -4000.0f);
    rb->AddForce(d * 14000.0f);
}

void Branch::shuffleBranch() {
    std::vector<Bird*> birds = getBirdsOnBranch();
    if (birds.size() < 2) return;
    std::vector<landingSlot*> targets;
    // The birds are packed to the back: three birds on four slots use slots 1 to 3.
    int first = int(slots.size()) - int(birds.size());
    for (auto& s : slots)
        if (s && s->index >= first) targets.push_back(s.get());
    for (Bird* b : birds) {
        std::vector<landingSlot*> candidates;
        for (landingSlot* t : targets)
            if (t->getActiveBird() != b) candidates.push_back(t);
        // The last bird may find just its own slot left, and then stays there.
        if (candidates.empty()) continue;
        landingSlot* chosen = candidates[size_t(engine::Random::Range(0, int(candidates.size())))];
        b->flyToLandingSlot(chosen);
        std::erase(targets, chosen);
    }
    if (gameManager* gm = gameManager::Instance()) {
        // Cleared after the moves, which need the flag to enter taken slots.
        gm->shuffleActive = false;
        gm->destroyShufflePopup();
    }
}
