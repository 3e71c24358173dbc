#pragma once
// A component the UI tests bind events to: it counts and records the calls it receives.
#include <string>
#include <vector>

#include "platform/core/Component.h"

class UiProbe : public engine::Component {
    ENGINE_COMPONENT(UiProbe)
  public:
    std::vector<std::string> calls;
    void fields(engine::FieldVisitor& v) override {
        v.method("onTapped", [this] { calls.push_back("onTapped"); });
        v.method("onOther", [this] { calls.push_back("onOther"); });
        v.method("onEdited", [this] { calls.push_back("onEdited"); });
        v.method("onHidden", [this] { calls.push_back("onHidden"); });
        v.method("fails", [] { throw std::runtime_error("handler failed"); });
    }
    int count(const std::string& name) const {
        int n = 0;
        for (auto& c : calls) n += c == name;
        return n;
    }
};
