/*
 * Builds the window's content from the plugin holder: a banner bound to the holder's mute,
 * recording, missing-device and device-running values, the processor's editor (or a generic one)
 * below it, and a settings host laid over both while it is open. The content takes its size from
 * the editor through the component-listener callback. resized() then places the banner, the editor
 * and the settings host inside getShownArea(). The banner's three callbacks send clicks to the
 * recorder, the window's recording helpers and the settings. The destructor removes the settings
 * host first, then the editor, then the banner.
 */
#include "StandaloneContent.h"

#include "HuxStandaloneWindow.h"
#include "StandaloneBanner.h"
#include "StandaloneSettingsComponent.h"
#include "presets/ModalOverlay.h"

namespace juce::galdren_standalone
{
StandaloneContent::StandaloneContent (HuxStandaloneWindow& window)
    : owner (window)
{
    auto& holder = *owner.pluginHolder;
    banner = std::make_unique<Banner> (holder.shouldMuteInput, holder.recorder.isRecording, holder.deviceReconnector.missingDevice, holder.recorder.isDeviceRunning);

    auto& processor = *holder.processor;
    // A processor without an editor of its own gets JUCE's generic parameter editor;
    // createEditorIfNeeded can still return null, which the check below covers.
    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded() : new GenericAudioProcessorEditor (processor));

    if (editor != nullptr)
    {
        // Listening to the editor lets componentMovedOrResized follow size changes the editor
        // makes itself.
        editor->addComponentListener (this);
        addAndMakeVisible (*editor);
        followEditorSize();
    }

    // Added after the editor, the banner lies in front of it; the settings host, added later when
    // opened, goes in front of both.
    addAndMakeVisible (*banner);
    installBannerCallbacks();
}

StandaloneContent::~StandaloneContent()
{
    // The editor goes only after the processor has been told, through editorBeingDeleted, so the
    // processor drops its pointer to it before it is deleted.
    settingsHost.reset();

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        owner.pluginHolder->processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    banner.reset();
}

void StandaloneContent::installBannerCallbacks()
{
    auto& holder = *owner.pluginHolder;

    banner->onSettings = [this] { openAudioSettings(); };
    // REC stops a running take. Otherwise it starts one when the recordings folder is valid or the
    // input is muted, and else asks for a folder first.
    banner->onRecord = [this, &holder] {
        if (holder.recorder.isTakeRunning())
            holder.recorder.stopRecording (true, {});
        else if (owner.hasValidRecordingsFolder() || (bool) holder.shouldMuteInput.getValue())
            owner.startRecordingFromUi (true); // muted, the recorder says why it starts nothing
        else
            owner.chooseFolderAndRecord();
    };
    // Muting during a take ends the take before the mute is written to the holder.
    banner->onMuteChanged = [&holder] (bool muted) {
        if (muted && holder.recorder.isTakeRunning())
        {
            holder.recorder.isRecording = false;
            holder.recorder.stopRecording (true, {});
        }
        holder.shouldMuteInput = muted;
    };
}

ComponentBoundsConstrainer* StandaloneContent::getEditorConstrainer() const
{
    return editor != nullptr ? editor->getConstrainer() : nullptr;
}

void StandaloneContent::componentMovedOrResized (Component&, bool, bool wasResized)
{
    // The content places the editor itself: only a new size of the editor's own is followed.
    if (wasResized)
        followEditorSize();
}

void StandaloneContent::followEditorSize()
{
    // While this guard holds, resized() only moves the editor and never resizes it, so following
    // the editor's size does not push a size back into the editor.
    const ScopedValueSetter<bool> guard (preventResizingEditor, true);

    if (editor != nullptr)
    {
        const auto size = getWholeSize();
        setSize (size.x, size.y);
    }
}

Point<int> StandaloneContent::getWholeSize() const
{
    if (editor == nullptr)
        return { getWidth(), getHeight() };

    // The editor's bounds are mapped into this component's space, so a scaled editor is measured
    // at its shown size. Example: a 400 by 300 editor shown at scale 1.5 gives 600 by 450, and a
    // whole size of 600 by 499.
    const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
    return { editorArea.getWidth(), editorArea.getHeight() + Banner::height };
}

Rectangle<int> StandaloneContent::getShownArea() const
{
    if (editor == nullptr || editor->isResizable())
        return getLocalBounds();

    // An editor of fixed size keeps it in a window forced to another size (a tiling window
    // manager): the banner and the editor stay whole, centred, with the window's background around.
    const auto size = getWholeSize();
    // Example: a whole size of 700 by 499 in a 1000 by 600 content gives an origin of (150, 50); a
    // content smaller than the whole size clamps the origin at 0 rather than letting it go
    // negative.
    return { jmax (0, (getWidth() - size.x) / 2), jmax (0, (getHeight() - size.y) / 2), size.x, size.y };
}

void StandaloneContent::resized()
{
    const auto area = getShownArea();
    // The banner takes the top 49 pixels of the shown area, or all of it if the area is shorter.
    banner->setBounds (area.withHeight (jmin (area.getHeight(), Banner::height)));

    if (editor != nullptr)
    {
        // The point under the banner is mapped through the inverse of the editor's transform,
        // because the editor's position and bounds are set in untransformed coordinates.
        const auto topLeft = Point<float> ((float) area.getX(), (float) (area.getY() + Banner::height)).transformedBy (editor->getTransform().inverted());

        // A fixed-size editor is only moved, as is any editor while followEditorSize runs. A
        // resizable editor is given the area under the banner in its own scale, passed through its
        // constrainer.
        if (preventResizingEditor || ! editor->isResizable())
            editor->setTopLeftPosition (topLeft.roundToInt());
        else
            editor->setBoundsConstrained (editor->getLocalArea (this, area.withTrimmedTop (Banner::height).toFloat()).withPosition (topLeft).toNearestInt());
    }

    // The settings host covers the shown area and is kept in front without taking the focus.
    if (settingsHost != nullptr)
    {
        settingsHost->setBounds (area);
        settingsHost->toFront (false);
    }
}

void StandaloneContent::openAudioSettings()
{
    if (settingsHost != nullptr)
    {
        settingsHost->toFront (true);
        settingsHost->grabKeyboardFocus();
        return;
    }

    // The program's own output count, not the processor's bus: that follows the device's
    // channels, so one output chosen once would leave only one to choose from.
    auto& holder = *owner.pluginHolder;
    auto panel = std::make_unique<StandaloneSettingsComponent> (holder, holder.deviceManager, HuxStandalonePluginHolder::numOutputChannels);
    // The dismiss callback holds a weak reference, so a call that comes after the content is gone
    // does nothing.
    settingsHost = makeSettingsHost (std::move (panel), [weak = WeakReference<StandaloneContent> (this)] {
        if (weak != nullptr)
            weak->closeAudioSettings();
    });

    addAndMakeVisible (*settingsHost);
    settingsHost->setBounds (getShownArea());
    settingsHost->toFront (true);
    settingsHost->grabKeyboardFocus();
}

void StandaloneContent::closeAudioSettings()
{
    settingsHost.reset();
    repaint();
}

void StandaloneContent::focusFrontPart()
{
    // A dialog over the content keeps the keys until it is answered.
    if (auto* front = getChildren().getLast(); dynamic_cast<huxDSP::presets::ModalOverlay*> (front) != nullptr)
    {
        // The focus is grabbed only when it lies outside the overlay and its children, so a
        // focused control inside the overlay keeps it.
        if (! front->hasKeyboardFocus (true))
            front->grabKeyboardFocus();
    }
    else if (settingsHost != nullptr && settingsHost->isShowing())
        settingsHost->grabKeyboardFocus();
    else if (editor != nullptr && editor->isShowing())
        editor->grabKeyboardFocus();
}
} // namespace juce::galdren_standalone
