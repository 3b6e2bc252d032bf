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
    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded() : new GenericAudioProcessorEditor (processor));

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        addAndMakeVisible (*editor);
        followEditorSize();
    }

    addAndMakeVisible (*banner);
    installBannerCallbacks();
}

StandaloneContent::~StandaloneContent()
{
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
    banner->onRecord = [this, &holder] {
        if (holder.recorder.isTakeRunning())
            holder.recorder.stopRecording (true, {});
        else if (owner.hasValidRecordingsFolder())
            owner.startRecordingFromUi (true);
        else
            owner.chooseFolderAndRecord();
    };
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

void StandaloneContent::componentMovedOrResized (Component&, bool, bool)
{
    followEditorSize();
}

void StandaloneContent::followEditorSize()
{
    const ScopedValueSetter<bool> guard (preventResizingEditor, true);

    if (editor != nullptr)
    {
        const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (area.getWidth(), area.getHeight() + Banner::height);
    }
}

void StandaloneContent::resized()
{
    banner->setBounds (0, 0, getWidth(), jmin (getHeight(), Banner::height));

    if (editor != nullptr)
    {
        const auto topLeft = Point<float> (0.0f, (float) Banner::height).transformedBy (editor->getTransform().inverted());

        if (preventResizingEditor)
            editor->setTopLeftPosition (topLeft.roundToInt());
        else
            editor->setBoundsConstrained (editor->getLocalArea (this, Rectangle<int> (0, Banner::height, getWidth(), getHeight() - Banner::height).toFloat()).withPosition (topLeft).toNearestInt());
    }

    if (settingsHost != nullptr)
    {
        settingsHost->setBounds (getLocalBounds());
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
    settingsHost = makeSettingsHost (std::move (panel), [weak = WeakReference<StandaloneContent> (this)] {
        if (weak != nullptr)
            weak->closeAudioSettings();
    });

    addAndMakeVisible (*settingsHost);
    settingsHost->setBounds (getLocalBounds());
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
        if (! front->hasKeyboardFocus (true))
            front->grabKeyboardFocus();
    }
    else if (settingsHost != nullptr && settingsHost->isShowing())
        settingsHost->grabKeyboardFocus();
    else if (editor != nullptr && editor->isShowing())
        editor->grabKeyboardFocus();
}
} // namespace juce::galdren_standalone
