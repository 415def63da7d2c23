#pragma once

#include "forms/records.h"

namespace dialogs {

// The hardware-requirements window: the minimum configuration, and a way to see this
// computer's own.
const forms::FormClass& Form3();

} // namespace dialogs
