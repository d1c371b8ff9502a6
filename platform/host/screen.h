#pragma once
// The screen metrics a control's code reads.

#include "platform/host/backend.h"

namespace orv::host {

class Screen {
 public:
  explicit Screen(const ScreenMetrics& metrics) : metrics_(metrics) {}
  float TwipsPerPixelX() const;
  float TwipsPerPixelY() const;
  const ScreenMetrics& Metrics() const { return metrics_; }

 private:
  ScreenMetrics metrics_;
};

}  // namespace orv::host
