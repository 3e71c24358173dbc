/*
 * Keeps local values as the source of truth and derives world values from them on demand. A change
 * marks the transform and its descendants dirty; the next read of a world value recomputes it,
 * pulling in the parent's first. World setters convert their argument to local space and go
 * through the local setters, so they invalidate in the same way. Sibling order and parenting are
 * carried out by the scene.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace engine {

void Transform::fields(FieldVisitor& v) {
    v.field("localPosition", localPosition_);
    v.field("localRotation", localRotation_);
    v.field("localScale", localScale_);
    // The visitor may have loaded new local values, so the cached world values cannot be kept.
    invalidate();
}

void Transform::invalidate() {
    // Stopping here relies on everything below a dirty transform being dirty too. That holds
    // because computing a child's world values cleans its parent first.
    if (dirty_) return;
    dirty_ = true;
    if (GameObject* o = gameObject_)
        for (auto& ch : o->children()) ch->transform().invalidate();
}

const Transform::World& Transform::world() const {
    if (!dirty_) return world_;
    if (Transform* p = parent()) {
        // Goes through the parent's full matrix, so the parent's scale and rotation affect the
        // position.
        world_.position = p->localToWorldMatrix().MultiplyPoint3x4(localPosition_);
        world_.rotation = p->world().rotation * localRotation_;
    } else {
        world_.position = localPosition_;
        world_.rotation = localRotation_;
    }
    // Both matrices belong to the old placement; they are rebuilt only when asked for.
    world_.matrixValid = world_.inverseValid = false;
    dirty_ = false;
    return world_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    // Must run before the flag is tested, since refreshing a dirty transform is what clears
    // matrixValid.
    world();
    if (!world_.matrixValid) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        Transform* p = parent();
        world_.matrix = p ? p->localToWorldMatrix() * local : local;
        world_.matrixValid = true;
    }
    return world_.matrix;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    if (!world().inverseValid) {
        world_.inverse = localToWorldMatrix().inverse();
        world_.inverseValid = true;
    }
    return world_.inverse;
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::setPosition(Vector3 pos) {
    if (Transform* p = parent())
        setLocalPosition(p->InverseTransformPoint(pos));
    else
        setLocalPosition(pos);
}

void Transform::setRotation(Quaternion q) {
    if (Transform* p = parent())
        setLocalRotation((Quaternion::Inverse(p->rotation()) * q).normalized());
    else
        setLocalRotation(q);
}

// Multiplies scales axis by axis up the chain, ignoring rotations in between: 2 under a parent of
// 3 gives 6.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // A target at the transform's own position gives no direction, so the rotation is left alone.
    if (d.sqrMagnitude() > 0) setRotation(Quaternion::LookRotation(d, up));
}

int Transform::childCount() const {
    return int(gameObject().children().size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject().children();
    if (index < 0 || index >= int(ch.size())) throw std::out_of_range("Transform child index out of range");
    return &ch[size_t(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    GameObject& o = gameObject();
    if (!o.parent() && (!o.scene() || o.isTemplate())) return 0;
    return o.scene()->siblingIndex(o);
}

void Transform::SetSiblingIndex(int index) {
    GameObject& o = gameObject();
    if (!o.parent() && (!o.scene() || o.isTemplate())) return;
    o.scene()->setSiblingIndex(o, index);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& o = gameObject();
    GameObject* np = newParent ? &newParent->gameObject() : nullptr;
    if (np == o.parent_) return;
    // Starts at the new parent itself, so parenting an object to itself is refused as well.
    for (GameObject* a = np; a; a = a->parent_)
        if (a == &o) throw std::logic_error("SetParent would make an object its own ancestor");
    // World values and the active state are read before the move, because afterwards they would be
    // worked out under the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool was = o.activeInHierarchy();
    o.scene()->reparent(o, np);
    invalidate();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // Divides out the new parent's scale: a world scale of 6 under a parent of 2 becomes 3
        // locally. On an axis where the parent's scale is 0, the world scale is used as it is.
        setLocalScale(
            {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
    }
    if (o.scene()) o.scene()->onActivationChanged(o, was);
}

Transform* Transform::Find(const std::string& relativePath) const {
    GameObject* g = gameObject().find(relativePath);
    // A path that resolves to this object itself counts as not found.
    return g && g != &gameObject() ? &g->transform() : nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

}  // namespace engine
