#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce::galdren_standalone
{
class HuxStandaloneWindow;
class StandaloneSettingsHost;

/** The main window's content: the banner above the processor's editor, and the audio settings
    laid over both while they are open. Its size follows the editor's (editor height + 49); a
    window forced to another size shows them whole at that size, centred.
    Message thread. */
class StandaloneContent : public Component,
                          private ComponentListener
{
public:
    class Banner;

    explicit StandaloneContent (HuxStandaloneWindow&);
    ~StandaloneContent() override;

    void resized() override;

    /** Opens the settings over the content, or brings the open ones to the front. */
    void openAudioSettings();
    void closeAudioSettings();

    /** Gives the keyboard focus to a dialog over the content, else to the open settings, else to
        the editor, so that keys never stop at the window or the banner. */
    void focusFrontPart();

    Banner& getBanner() noexcept { return *banner; }
    AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    StandaloneSettingsHost* getSettingsHost() const noexcept { return settingsHost.get(); }

    /** Where the banner, the editor and the open settings lie: the whole content, or the
        natural size of an editor that cannot resize, centred. */
    Rectangle<int> getShownArea() const;

    /** The size that shows the banner and the editor whole: the editor's natural size with
        the banner above it; the content's own size without an editor. */
    Point<int> getWholeSize() const;

    /** The constrainer of the editor, or null. */
    ComponentBoundsConstrainer* getEditorConstrainer() const;

private:
    void componentMovedOrResized (Component&, bool wasMoved, bool wasResized) override;
    void followEditorSize();
    void installBannerCallbacks();

    HuxStandaloneWindow& owner;
    std::unique_ptr<Banner> banner;
    std::unique_ptr<AudioProcessorEditor> editor;
    std::unique_ptr<StandaloneSettingsHost> settingsHost;
    bool preventResizingEditor = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StandaloneContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContent)
};
} // namespace juce::galdren_standalone
