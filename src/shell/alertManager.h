#pragma once
// A home-screen component without behaviour of its own.
#include "platform/core/Component.h"

class alertManager : public engine::Component {
    ENGINE_COMPONENT(alertManager)
};
