#pragma once

/** Names of the per-component properties (Component::getProperties) through which a view tells
    a shared look-and-feel how to draw one particular component. A missing property reads as
    its default. */
namespace ComponentProperties
{
/** bool, default false: no white overlay on the button while it is toggled on. */
inline constexpr const char* suppressToggleOverlay = "suppressToggleOverlay";
/** bool, default false: the toggle's off-state text is white. */
inline constexpr const char* forceWhiteOffText = "forceWhiteOffText";
/** bool, default false: no white value fill on the slider's track. */
inline constexpr const char* hideProgressFill = "huxHideProgressFill";
/** bool, absent until set: the component already joined the hover fades. */
inline constexpr const char* hoverFaderInstalled = "huxDSP_hoverFaderInstalled";
} // namespace ComponentProperties
