#include "editor/views/PedalsView.h"

PedalsView::PedalsView (GaldrenAudioProcessor& p)
    : TabView (nullptr, 0), processor (p)
{
}

PedalsView::~PedalsView() = default;
