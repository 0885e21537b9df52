/*
 * Stores an image's fill and runs a button's listeners only while its object is active and alive.
 */
#include "platform/engine/Widgets.h"

#include <cmath>

#include "platform/engine/GameObject.h"

namespace Engine {

void Image::SetFillAmount(float amount) {
    // NaN fails both comparisons below, so it would otherwise be stored as it is.
    if (std::isnan(amount)) amount = 0;
    fill_ = amount < 0 ? 0 : amount > 1 ? 1 : amount;
}

bool Button::Click() {
    if (!IsActiveAndAlive()) return false;
    onClick_.Raise();
    return true;
}

}  // namespace Engine
