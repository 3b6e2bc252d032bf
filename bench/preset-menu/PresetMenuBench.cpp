// The time from a click on the preset bar to a painted preset popup, over preset folders of
// growing size. Each size is a fresh folder: Factory holds 30 presets, Gal 18 and User the rest,
// every tenth user preset named as one in another folder, so that labels name their folder.
//
// Runs under a display (Xvfb): the popup is a JUCE component. Usage below.
#include "presets/PresetBar.h"
#include "presets/PresetController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int opensPerSize = 7;

// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: galdren_preset_menu_bench [SIZE...]   default sizes 2500 5000 10000 (at least 100); one
                                             line per size: median, fastest and slowest of the
                                             opens in ms
       galdren_preset_menu_bench --help
)";

/** The preset folder as the controller sees it; loads and saves do nothing. */
class FolderProvider : public huxDSP::presets::Provider
{
public:
    explicit FolderProvider (juce::File folder) : root (std::move (folder)) {}

    juce::File getPresetRootFolder() override { return root; }
    juce::File getFileForPreset (const juce::String& id) override { return root.getChildFile ((id.containsChar ('/') ? id : "User/" + id) + ".hux"); }
    juce::Result loadPreset (const juce::String&) override { return juce::Result::ok(); }
    AtomicFileWriter::Result savePreset (const juce::String&, bool) override { return AtomicFileWriter::Result::failure ("not saved here"); }
    bool deletePreset (const juce::String&) override { return false; }
    bool isFactoryPreset (const juce::String& id) override { return id.startsWith ("Factory/") || id.startsWith ("Gal/"); }

private:
    juce::File root;
};

void writePresets (const juce::File& root, int count)
{
    const auto write = [&root] (const juce::String& folder, const juce::String& name) {
        root.getChildFile (folder).getChildFile (name + ".hux").replaceWithText ("preset");
    };

    for (const auto* folder : { "Factory", "Gal", "User" })
        root.getChildFile (folder).createDirectory();

    for (int i = 0; i < 30; ++i)
        write ("Factory", "Factory " + juce::String (i));
    for (int i = 0; i < 18; ++i)
        write ("Gal", "Gal " + juce::String (i));
    for (int i = 0; i < count - 78; ++i)
        write ("User", i % 10 == 0 ? "Factory " + juce::String (i % 30) + " v" + juce::String (i) : "Lead " + juce::String (i));
    // The same names again: each label of these counts its clashes.
    for (int i = 0; i < 30; ++i)
        write ("User", "Factory " + juce::String (i));
}

double openOnce (huxDSP::presets::Controller& controller)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    controller.showPresetPopup();
    auto* box = controller.getPopupBox();

    if (box == nullptr)
        return -1.0;

    // The first paint is part of what the player waits for.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, box->getWidth()), juce::jmax (1, box->getHeight()), true);
    juce::Graphics g (image);
    box->paintEntireComponent (g, true);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    controller.closePresetPopup();
    return elapsed;
}

void measure (int size)
{
    const auto root = juce::File::createTempFile ("presets");
    writePresets (root, size);

    FolderProvider provider (root);
    juce::Component host;
    host.setSize (992, 704);
    huxDSP::presets::Controller::Style style;
    style.popupReopenDelayMs = 0;
    huxDSP::presets::Controller controller (provider, host, style);
    controller.getBar().setBounds (272, 88, 448, 40);
    controller.setCurrentPreset ("User/Lead " + juce::String (size / 2), false);

    std::vector<double> times;

    for (int i = 0; i < opensPerSize; ++i)
        times.push_back (openOnce (controller));

    std::sort (times.begin(), times.end());
    std::printf ("%6d presets (%zu listed): menu open median %.1f ms, fastest %.1f ms, slowest %.1f ms\n",
                 size,
                 controller.getNavigationOrder().size(),
                 times[times.size() / 2],
                 times.front(),
                 times.back());
    std::fflush (stdout);
    root.deleteRecursively();
}
} // namespace

int main (int argc, char* argv[])
{
    std::vector<int> sizes;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--help" || argument == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }

        if (! argument.containsOnly ("0123456789") || argument.getIntValue() < 1)
        {
            std::fputs (usage, stderr);
            return 2;
        }

        sizes.push_back (argument.getIntValue());
    }

    juce::ScopedJuceInitialiser_GUI gui;

    if (sizes.empty())
        sizes = { 2500, 5000, 10000 };

    for (const auto size : sizes)
        measure (juce::jmax (100, size));

    return 0;
}
