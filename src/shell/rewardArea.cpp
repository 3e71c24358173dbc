/*
 * Collapses the line to zero scale on every enable, then fires the animator's "scale" trigger 0.2
 * seconds later from a coroutine.
 */
#include "shell/rewardArea.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Animator.h"
#include "shell/animatedNumber.h"

void rewardArea::fields(engine::FieldVisitor& v) {
    v.field("anim", anim);
    v.field("goldText", goldText);
}

void rewardArea::OnEnable() {
    goldText->setFormat("+VVV Gold");
    StartCoroutine(animWithDelay());
    transform().setLocalScale(engine::Vector3::zero());
}

engine::Sequence rewardArea::animWithDelay() {
    co_await engine::WaitForSeconds(0.2f);
    anim->SetTrigger("scale");
}
