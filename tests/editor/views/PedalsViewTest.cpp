/*
 * Tests the pedals view in a desktop window at its editor size. The tests render the view and
 * compare pixel areas with the bare background, or read control bounds and parameter values. The
 * fixture declares its home, then the processor, then the view, so the view is built after the
 * processor it takes and destroyed before it. Parameter changes go through setPlain as a host's
 * would, and mouse input goes through the window's peer. ParameterActivityRecorder confirms that a
 * click makes a single gesture.
 */
#include "editor/views/PedalsView.h"
#include "editor/views/EmbeddedBytes.h"
#include "processor/GaldrenAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "support/ImageRendering.h"
#include "support/ParameterActivityRecorder.h"
#include "support/PixelChecks.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = ParameterIds;

// These areas match the compSwitch, vintageSwitch and boostLed placements listed below.
const juce::Rectangle<int> compSwitchArea { 144, 240, 48, 48 };
const juce::Rectangle<int> leverArea { 472, 304, 48, 48 };
const juce::Rectangle<int> boostLampArea { 784, 256, 80, 80 };

/** The pedals view at its size in the editor, in a window on the test display. */
class PedalsViewFixture : public ::testing::Test
{
protected:
    PedalsViewFixture()
    {
        view.setBounds (100, 100, 992, 576);
        // Putting the view on the desktop gives it a peer, which sendMouseThroughPeer needs.
        view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view.setVisible (true);
    }

    void setPlain (const char* id, float value)
    {
        auto& p = *processor.valueTreeState.getParameter (id);
        // setValueNotifyingHost takes a normalised 0 ... 1 value, so the plain value is converted
        // first.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float plain (const char* id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    /** The picture alone, as the view's background paints it. */
    juce::Image background()
    {
        // A TabView built from the same embedded bytes and sized like the view renders the
        // background with no controls on it.
        TabView bare (embeddedBytes ("GAL_PEDALS_BG_png"), embeddedByteCount ("GAL_PEDALS_BG_png"));
        bare.setSize (view.getWidth(), view.getHeight());
        return renderComponent (bare);
    }

    static juce::Image area (const juce::Image& image, juce::Rectangle<int> r) { return image.getClippedImage (r); }

    TemporaryHome home;
    GaldrenAudioProcessor processor;
    PedalsView view { processor };
};

struct Placement
{
    const char* componentId;
    juce::Rectangle<int> bounds;
};

const Placement placements[] = {
    { "compKnob", { 80, 128, 81, 81 } },
    { "compLevelKnob", { 176, 128, 81, 81 } },
    { "compLed", { 88, 400, 56, 64 } },
    { "compSwitch", { 144, 240, 48, 48 } },
    { "odDriveKnob", { 400, 80, 81, 81 } },
    { "odToneKnob", { 400, 192, 81, 81 } },
    { "odLevelKnob", { 512, 80, 81, 81 } },
    { "odBiteKnob", { 512, 192, 81, 81 } },
    { "odLed", { 464, 152, 64, 64 } },
    { "odSwitch", { 480, 384, 48, 48 } },
    { "vintageSwitch", { 472, 304, 48, 48 } },
    { "boostDriveKnob", { 720, 80, 81, 81 } },
    { "boostAmountKnob", { 848, 80, 81, 81 } },
    { "boostFreqKnob", { 784, 160, 81, 81 } },
    { "boostLed", { 784, 256, 80, 80 } },
    { "boostSwitch", { 792, 304, 64, 64 } },
};

TEST_F (PedalsViewFixture, ControlsKeepTheirPixelPlacesAtAnySize)
{
    // The same bounds are expected at all three sizes, so resizing the view never moves or scales
    // its controls.
    for (const auto size : { juce::Point<int> (992, 576), juce::Point<int> (1280, 720), juce::Point<int> (640, 400) })
    {
        view.setSize (size.x, size.y);
        for (const auto& p : placements)
        {
            auto* control = view.findChildWithID (p.componentId);
            ASSERT_NE (control, nullptr) << p.componentId;
            EXPECT_EQ (control->getBounds(), p.bounds) << p.componentId << " at " << size.x << " x " << size.y;
        }
    }
}

struct FootSwitchCase
{
    const char* name;
    juce::Rectangle<int> switchArea;
    // The pressed picture can be smaller than the switch. For Boost, a 48 x 48 picture at (800,
    // 320) sits inside the 64 x 64 switch at (792, 304).
    juce::Rectangle<int> pressedPicture;
    const char* parameterId;
};

const FootSwitchCase footSwitchCases[] = {
    { "Compressor", { 144, 240, 48, 48 }, { 144, 240, 48, 48 }, ids::dynaCompMode },
    { "Overdrive", { 480, 384, 48, 48 }, { 480, 384, 48, 48 }, ids::tsDriveMode },
    { "Boost", { 792, 304, 64, 64 }, { 800, 320, 48, 48 }, ids::galOn },
};

class PedalsViewFootSwitch : public PedalsViewFixture,
                             public ::testing::WithParamInterface<FootSwitchCase>
{
};

TEST_P (PedalsViewFootSwitch, ShowsItsPressedPictureOnlyWhileHeld)
{
    const auto& c = GetParam();
    const auto baseline = renderComponent (view);

    // The press carries the left button and the second call, with no modifiers, releases it. The
    // held state is rendered in between.
    sendMouseThroughPeer (view, c.switchArea.getCentre(), juce::ModifierKeys::leftButtonModifier);
    auto held = renderComponent (view);
    sendMouseThroughPeer (view, c.switchArea.getCentre(), {});

    EXPECT_FALSE (imagesMatch (area (held, c.pressedPicture), area (baseline, c.pressedPicture), 8)) << "the pressed picture";
    {
        // The baseline's pixels are pasted over the pressed-picture area so the whole-image
        // comparison looks only at the rest. The scope ends the Graphics before that comparison.
        juce::Graphics g (held);
        g.drawImageAt (area (baseline, c.pressedPicture), c.pressedPicture.getX(), c.pressedPicture.getY());
    }
    EXPECT_TRUE (imagesMatch (held, baseline)) << "nothing else changes while held";

    EXPECT_EQ (plain (c.parameterId), 1.0f) << "the release switches the pedal on";
    // Turning the pedal back off puts everything that follows the parameter, such as the boost
    // lamp, back to its baseline state. Any difference left could then only be a leftover pressed
    // picture.
    setPlain (c.parameterId, 0.0f);
    EXPECT_TRUE (imagesMatch (renderComponent (view), baseline)) << "the pressed picture is gone after the release";
}

// Each instance is named by its case name.
INSTANTIATE_TEST_SUITE_P (Pedals, PedalsViewFootSwitch, ::testing::ValuesIn (footSwitchCases), [] (const auto& info) { return std::string (info.param.name); });

TEST_F (PedalsViewFixture, LeverIsDrawnOnlyOutsideVintageMode)
{
    const auto bare = background();

    // With the default mode the lever area differs from the background beyond a tolerance of 8. In
    // vintage mode it matches exactly.
    EXPECT_FALSE (imagesMatch (area (renderComponent (view), leverArea), area (bare, leverArea), 8));
    setPlain (ids::overdrivePedalVintageMode, 1.0f);
    EXPECT_TRUE (imagesMatch (area (renderComponent (view), leverArea), area (bare, leverArea)));
}

TEST_F (PedalsViewFixture, BoostLampFollowsTheHostThroughTheAttachment)
{
    const auto dark = area (renderComponent (view), boostLampArea);
    setPlain (ids::galOn, 1.0f);
    const auto lit = area (renderComponent (view), boostLampArea);

    // Reddish means red above 200 and green below 120.
    const auto reddish = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120; };
    EXPECT_EQ (countPixels (dark, dark.getBounds(), reddish), 0);
    EXPECT_GT (countPixels (lit, lit.getBounds(), reddish), 20);
}

TEST_F (PedalsViewFixture, FootSwitchItselfPaintsNothingInEitherState)
{
    const auto bare = area (background(), compSwitchArea);
    EXPECT_TRUE (imagesMatch (area (renderComponent (view), compSwitchArea), bare));
    // The area stays equal to the background with the compressor mode both off and on.
    setPlain (ids::dynaCompMode, 1.0f);
    EXPECT_TRUE (imagesMatch (area (renderComponent (view), compSwitchArea), bare));
}

TEST_F (PedalsViewFixture, ModeSwitchFlipsItsParameterInOneGesture)
{
    ParameterActivityRecorder recorder (processor);
    sendMouseThroughPeer (view, leverArea.getCentre(), juce::ModifierKeys::leftButtonModifier);
    sendMouseThroughPeer (view, leverArea.getCentre(), {});

    EXPECT_EQ (plain (ids::overdrivePedalVintageMode), 1.0f);
    // All three counts the recorder keeps for this parameter must be exactly 1.
    EXPECT_EQ (recorder.of (ids::overdrivePedalVintageMode), (ParameterActivityRecorder::Counts { 1, 1, 1 }));
}
} // namespace
