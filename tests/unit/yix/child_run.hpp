#pragma once
// Kept for the yix tests that still include it by this name; the helper is
// yix_run.hpp.

#include "yix_run.hpp"
