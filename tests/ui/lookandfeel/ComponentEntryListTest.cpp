#include "ui/lookandfeel/ClickFlashes.h"
#include "ui/lookandfeel/ColourFades.h"
#include "ui/lookandfeel/HoverFades.h"
#include "ui/lookandfeel/UiClock.h"

#include <gtest/gtest.h>

namespace
{
// The registries hold weak references only: deleting a component with live entries, then
// stepping and sweeping, touches nothing of it (an ASan build checks the "touches").
TEST (AnimationEntries, DeletedComponentsLeaveNothingBehind)
{
    UiClock::ScopedFake clock;
    auto doomed = std::make_unique<juce::Component>();
    juce::Component survivor;
    for (auto* component : { doomed.get(), &survivor })
    {
        setHoverForced (*component, true);
        triggerFlash (*component);
        startColourFade (*component, juce::Colours::black, juce::Colours::white, 100);
    }
    clock.advanceMs (25);
    doomed.reset();

    stepHoverFades (1.0f / 60.0f);
    sweepClickFlashes();
    sweepTimedFades();

    EXPECT_GT (getHoverAmount (survivor, false), 0.0f);
    EXPECT_FLOAT_EQ (getFlashAmount (survivor), 0.5f);
    EXPECT_TRUE (getColourFade (survivor).has_value());

    // A new component, even at the old one's address, starts without entries.
    juce::Component newcomer;
    EXPECT_EQ (getHoverAmount (newcomer, false), 0.0f);
    EXPECT_EQ (getFlashAmount (newcomer), 0.0f);
    EXPECT_FALSE (getColourFade (newcomer).has_value());
}
} // namespace
