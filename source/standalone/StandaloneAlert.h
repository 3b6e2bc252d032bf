#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce::galdren_standalone
{
/** Keeps the latest warning alert of its owner: an asynchronous alert with one OK button. A newer
    alert replaces the one still showing, and the owner's end closes it. Message thread. */
class StandaloneAlert
{
public:
    StandaloneAlert() = default;
    ~StandaloneAlert();

    void show (const String& title, const String& message);

    /** The alert on screen, or null. */
    AlertWindow* getWindow() const noexcept { return window.get(); }

private:
    std::unique_ptr<AlertWindow> window;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace juce::galdren_standalone
