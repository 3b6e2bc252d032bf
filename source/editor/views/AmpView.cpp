#include "editor/views/AmpView.h"

// The amp view paints its own background, so its tab view has no picture.
AmpView::AmpView (GaldrenAudioProcessor& p)
    : TabView (nullptr, 0), processor (p)
{
}

AmpView::~AmpView() = default;
