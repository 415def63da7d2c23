#pragma once

#include "forms/records.h"

namespace dialogs {

// The how-to-play window: default keys, key settings, how to play, installing song patches.
const forms::FormClass& Form1();

} // namespace dialogs
