/*
 * Collects the HuxOK dialogs shown inside ModalOverlay children of a host, in the host's child
 * order, so tests can find and answer the notices currently open.
 */
#pragma once

#include "presets/HuxOK.h"
#include "presets/ModalOverlay.h"

#include <vector>

/** The notices open over host, the newest last. */
inline std::vector<huxDSP::presets::HuxOK*> openNotices (juce::Component& host)
{
    std::vector<huxDSP::presets::HuxOK*> found;
    /* Only direct children are searched, and an overlay holding any other kind of dialog is
       skipped. */
    for (auto* child : host.getChildren())
        if (auto* overlay = dynamic_cast<huxDSP::presets::ModalOverlay*> (child))
            if (auto* ok = dynamic_cast<huxDSP::presets::HuxOK*> (overlay->getDialog()))
                found.push_back (ok);
    return found;
}
