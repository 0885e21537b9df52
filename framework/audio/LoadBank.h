#pragma once
// LoadBank: the audio module's bank-loading component. It has no fields and no behaviour in the
// start-up layer; it exists so that scenes and assets that reference it load.

#include "platform/engine/Component.h"

namespace RadurOdedur::Components {

class LoadBank final : public Engine::Component {
public:
    LoadBank() = default;
};

}  // namespace RadurOdedur::Components
