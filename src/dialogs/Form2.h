#pragma once

#include "forms/records.h"

namespace dialogs {

// The version-notes window: the current version and what it brings.
const forms::FormClass& Form2();

} // namespace dialogs
