#pragma once

#include "ui/lookandfeel/ParameterFaceButton.h"

/** A cab slot's on/off button: "ON" in white while its parameter is on, "OFF" in the accent red
    otherwise. Message thread. */
class OnOffButton : public ParameterFaceButton
{
public:
    using ParameterFaceButton::ParameterFaceButton;

protected:
    Face faceFor (bool parameterOn) const override;
};
