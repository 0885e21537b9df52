#pragma once
// User-interface widgets: plain components that hold state. Presentation is separate: a presenter
// (such as the terminal boot screen) reads this state every frame. Whether a widget shows is its
// object's ActiveInHierarchy().

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace Engine {

// A text label.
class TextLabel final : public Component {
public:
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

// An image with a fill amount from 0 to 1 (a progress bar).
class Image final : public Component {
public:
    float FillAmount() const { return fill_; }
    // Clamped to [0, 1]; NaN counts as 0.
    void SetFillAmount(float amount);

private:
    float fill_ = 0;
};

// A button with click listeners.
class Button final : public Component {
public:
    // Listeners run in the order they were added.
    SubscriptionId AddListener(std::function<void()> listener) { return onClick_.Subscribe(std::move(listener)); }
    void RemoveListener(SubscriptionId id) { onClick_.Unsubscribe(id); }
    void RemoveAllListeners() { onClick_.Clear(); }
    // A user's click: runs the listeners only while the button is alive and active in the
    // hierarchy (a hidden button cannot be clicked). Returns whether it ran them.
    bool Click();

private:
    Event<> onClick_;
};

}  // namespace Engine
