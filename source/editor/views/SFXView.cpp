#include "editor/views/SFXView.h"

SFXView::SFXView (GaldrenAudioProcessor& p)
    : TabView (nullptr, 0), processor (p)
{
}

SFXView::~SFXView() = default;
