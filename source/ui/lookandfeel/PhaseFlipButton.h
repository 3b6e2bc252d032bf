#pragma once

#include "ui/lookandfeel/ParameterFaceButton.h"

/** A cab slot's phase-flip button: "PH", lit in the accent red while the phase is inverted and
    white otherwise. Message thread. */
class PhaseFlipButton : public ParameterFaceButton
{
public:
    using ParameterFaceButton::ParameterFaceButton;

protected:
    Face faceFor (bool parameterOn) const override;
};
