#pragma once
// Seams for tests: make creations fail, see the handle table's size. The library
// orv_raster_testing; only tests link it.

#include <cstddef>

#include "platform/raster/raster.h"

namespace orv::raster::testing {

// The next n creations of kind fail with 0. Costs one branch when unused. A creation is a
// CreateCompatibleDC, CreateCompatibleBitmap or CreateSolidBrush call that would otherwise
// succeed; host-bound contexts are not affected.
void FailNextCreations(Kind kind, int n);
// Drops all pending failures.
void ResetFailures();
// Slots the handle table has ever held (its high-water mark), to show handles are reused.
std::size_t TableSize();

}  // namespace orv::raster::testing
