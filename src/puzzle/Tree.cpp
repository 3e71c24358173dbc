/*
 * Registers the branch list and hides its non-null entries when the tree wakes.
 */
#include "puzzle/Tree.h"

#include "platform/core/GameObject.h"
#include "puzzle/Branch.h"

void Tree::fields(engine::FieldVisitor& v) {
    v.field("branches", branches);
}

void Tree::Awake() {
    for (auto& b : branches)
        if (b) b->gameObject().SetActive(false);
}
