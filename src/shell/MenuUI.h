#pragma once
// A home-screen component without behaviour of its own.
#include "platform/core/Component.h"

class MenuUI : public engine::Component {
    ENGINE_COMPONENT(MenuUI)
};
