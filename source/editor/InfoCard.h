#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class GaldrenAudioProcessor;

/** The card behind the editor's logo: the product's name and version and three buttons. MANUAL
    and WEBSITE open the maker's manual page and web site in the browser; SHORTCUTS switches the
    editor's tab and channel keys on or off ("uiShortcutsEnabled" in the processor's state tree)
    and shows the setting as a lamp. Each button flashes when clicked (the editor's tick sweeps
    the flashes). 240 x 312, with an opaque body inside its rounded corners; the editor places it
    and closes it. Message thread.
*/
class InfoCard : public juce::Component
{
public:
    /** Opens a web page; nothing is reported when that fails. */
    using UrlOpener = std::function<void (const juce::URL&)>;

    /** The card at its size. openUrl defaults to the system's browser. */
    explicit InfoCard (GaldrenAudioProcessor&, UrlOpener openUrl = {});
    ~InfoCard() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class LinkButtonLookAndFeel;

    void addCardButton (juce::TextButton& button, std::function<void()> action);
    void flipShortcuts();

    GaldrenAudioProcessor& processor;
    UrlOpener openUrl;
    std::unique_ptr<LinkButtonLookAndFeel> buttonLnf;
    juce::TextButton manualButton{ "MANUAL" }, websiteButton{ "WEBSITE" }, shortcutsButton{ "SHORTCUTS" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoCard)
};
