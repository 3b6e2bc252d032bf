#include "presets/PresetController.h"

#include "presets/PresetBar.h"
#include "presets/PresetFlashOverlay.h"

namespace huxDSP::presets
{
namespace
{
void run (const std::function<void()>& hook)
{
    if (hook)
        hook();
}
} // namespace

Controller::Controller (juce::Component& host, const Style& initialStyle)
    : style (initialStyle)
{
    bar = std::make_unique<Bar> (*this);
    bar->applyStyle (style);
    host.addAndMakeVisible (*bar);

    flashOverlay = std::make_unique<FlashOverlay>();
    bar->addChildComponent (*flashOverlay);
}

Controller::~Controller() = default;

void Controller::showSaveDialog()
{
    run (clickHooks.save);
}

void Controller::showPresetPopup()
{
    run (clickHooks.showList);
}

void Controller::previousPreset()
{
    run (clickHooks.previous);
}

void Controller::nextPreset()
{
    run (clickHooks.next);
}

void Controller::showFlash()
{
    if (flashOverlay->getParentComponent() != bar.get())
        bar->addChildComponent (*flashOverlay);

    bar->setOverlay (flashOverlay.get());
    flashOverlay->toFront (false);
    flashOverlay->start (style);
}
} // namespace huxDSP::presets
