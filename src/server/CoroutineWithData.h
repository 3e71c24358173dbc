#pragma once
// Runs a request sequence on an owner component and keeps the last value the request produced in
// `result`: the pending HTTP operation while it waits, then its record, or nothing after a failure.
//
//   CoroutineWithData cd(this, RestAPI::GetRankedList());
//   co_await cd.coroutine;
//   if (auto rank = cd.resultAs<RankUI>()) ...
#include <any>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

class CoroutineWithData {
  public:
    // The owner must be present; the request is started (and sent) within this call.
    CoroutineWithData(engine::Component* owner, engine::Sequence target);
    ~CoroutineWithData();
    CoroutineWithData(const CoroutineWithData&) = delete;
    CoroutineWithData& operator=(const CoroutineWithData&) = delete;

    engine::SequenceHandle coroutine;
    std::any result;
    engine::SequenceHandle target;

    // The record the request produced (requests produce shared records), or null.
    template <class T>
    std::shared_ptr<T> resultAs() const {
        if (auto* p = std::any_cast<std::shared_ptr<T>>(&result)) return *p;
        return nullptr;
    }

  private:
    // The running sequence may outlive this object (a caller on another owner that went away).
    struct Link {
        CoroutineWithData* self;
    };
    std::shared_ptr<Link> link_;
    static engine::Sequence Run(std::shared_ptr<Link> link, engine::Component* owner,
                                engine::Sequence target);
};
