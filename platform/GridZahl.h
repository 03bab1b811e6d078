#pragma once
// The grid computes, sorts and sums with the system's one exact decimal.

#include "core/Dezimal.h"

using GridZahl = Dezimal;
