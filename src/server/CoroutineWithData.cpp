/*
 * Starts a request inside a wrapping sequence that copies its last value into the object, once
 * when it has started and again when it has ended.
 */
#include "server/CoroutineWithData.h"

CoroutineWithData::CoroutineWithData(engine::Component* owner, engine::Sequence target)
    : link_(std::make_shared<Link>(Link{this})) {
    coroutine = owner->StartCoroutine(Run(link_, owner, std::move(target)));
}

CoroutineWithData::~CoroutineWithData() {
    // Run tests this pointer before each write, so it does not touch a destroyed object.
    link_->self = nullptr;
}

engine::Sequence CoroutineWithData::Run(std::shared_ptr<Link> link, engine::Component* owner,
                                        engine::Sequence target) {
    engine::SequenceHandle request = owner->StartCoroutine(std::move(target));
    if (link->self) {
        link->self->target = request;
        link->self->result = request.lastValue();
    }
    co_await request;
    if (link->self) link->self->result = request.lastValue();
}
