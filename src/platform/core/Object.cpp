#include <atomic>

#include "platform/core/Ref.h"

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : id_(nextId++) {}
Object::~Object() {
    liveness_->alive = false;
}

}  // namespace engine
