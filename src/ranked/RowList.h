#pragma once
// The rebuild shared by the list views: the row template is a switched-off child of the list's
// container, and the rows are its switched-on clones next to it.
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace RowList {

// Switches the template off and destroys every switched-on sibling that carries the row component
// (the engine removes them at the end of the frame). Other children are left alone.
template <class Row>
void Clear(Row& rowTemplate) {
    engine::GameObject& tpl = rowTemplate.gameObject();
    tpl.SetActive(false);
    engine::GameObject* container = tpl.parent();
    if (!container) return;
    for (auto& child : container->children())
        if (child.get() != &tpl && child->activeSelf() && child->template GetComponent<Row>())
            engine::Destroy(child.get());
}

// A switched-off clone of the template as the container's last child; the caller fills it and
// switches it on.
template <class Row>
Row* Clone(Row& rowTemplate) {
    engine::GameObject& tpl = rowTemplate.gameObject();
    engine::GameObject* clone = engine::Instantiate(tpl, tpl.parent());
    return clone->template GetComponent<Row>();
}

}  // namespace RowList
