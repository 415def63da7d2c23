#pragma once

#include "forms/records.h"

namespace forms {
class Form;
}

namespace launcher {

// The launcher window: the start-up window with the artwork, the news pane and the buttons.
const forms::FormClass& kelvoran();

// Sends the news pane to the address the hidden address box holds.
void Navigate_Text(forms::Form& kelvoran);

} // namespace launcher
