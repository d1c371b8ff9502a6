/*
 * Sets and clears the handle table's pending creation failures, bumping the drawing-state version
 * each time, and reports the table's slot count.
 */
#include "platform/raster/testing.h"

#include "platform/raster/table.h"

namespace orv::raster::testing {

using detail::table;

void FailNextCreations(Kind kind, int n) {
  detail::BumpDrawingState();
  table().SetFailures(kind, n < 0 ? 0 : n);
}

void ResetFailures() {
  detail::BumpDrawingState();
  table().ResetFailures();
}

std::size_t TableSize() { return table().size(); }

}  // namespace orv::raster::testing
