#pragma once

#include "processor/ProcessTick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace juce::galdren_standalone
{
/** Names of the component properties the standalone controls and their look-and-feels share. */
namespace standaloneProperties
{
inline constexpr const char* hoverAnimator = "hux_hover_animator"; // the HoverAnimatorHolder
inline constexpr const char* hoverAlpha = "hux_hover_alpha";       // double 0..1, animated
inline constexpr const char* dangerAlpha = "hux_danger_alpha";     // double 0..1, default 1
inline constexpr const char* dangerWhenOn = "dangerWhenOn";        // bool: danger colours while on
inline constexpr const char* dangerWhenOff = "dangerWhenOff";      // bool: danger colours while off
inline constexpr const char* accentWhenOff = "accentWhenOff";      // bool: accent colours while off
inline constexpr const char* unavailable = "unavailable";          // bool: drawn as disabled, still clickable
} // namespace standaloneProperties

/** Fades one control's hover amount ("hux_hover_alpha") towards 1 when the mouse enters it and
    towards 0 when it leaves, over 150 ms of the UI clock from wherever the amount stands, so it
    never jumps. It steps on the process's 16 ms tick, to which it subscribes only while a fade
    runs. Message thread. */
class HoverAnimator : public ReferenceCountedObject,
                      public MouseListener
{
public:
    explicit HoverAnimator (Component&);
    ~HoverAnimator() override;

    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    /** One step of the fade; the tick runs it while the fade lasts. */
    void step();
    bool isFading() const noexcept { return tick.has_value(); }

    static constexpr int fadeMs = 150;

private:
    void fadeTo (float target);

    Component::SafePointer<Component> component;
    float current = 0.0f, from = 0.0f, to = 0.0f;
    uint32 fadeStartMs = 0;
    std::optional<ProcessTick::Subscription> tick;
};

/** Keeps a control's HoverAnimator alive for as long as the control keeps the property that holds it. */
class HoverAnimatorHolder : public DynamicObject
{
public:
    explicit HoverAnimatorHolder (Component&);

private:
    ReferenceCountedObjectPtr<HoverAnimator> animator;
};

/** Gives the control its own hover animator (once; a second call does nothing). */
void attachHoverAnimator (Component&);

/** The control's hover amount, 0..1: 0 when it or a parent is disabled; its animated amount
    when it has one; else 1 while `highlighted`, 0 otherwise. */
float getStandaloneHoverAmount (const Component&, bool highlighted);
} // namespace juce::galdren_standalone
