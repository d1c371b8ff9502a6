#pragma once
// A rectangle outline drawn over the control's surface when the window is composed.
// Positions and sizes are in the control's pixels.

#include <cstdint>
#include <string>

#include "platform/host/definition/definition.h"
#include "platform/model/numeric.h"
#include "platform/raster/types.h"

namespace orv::host {

class UserControl;

class Shape {
 public:
  // `control` is the one the shape outlines, as injected faults name it; each change bumps
  // `look_version`, the counter by which the composition sees that the look changed.
  Shape(const UserControl* control, std::uint64_t& look_version,
        const ConstituentDefinition& definition);

  void SetBorderStyle(model::Int16 style);  // 0: none, anything else: solid
  model::Int16 BorderStyle() const { return border_style_; }
  // The outline's thickness, pixels inward from the rectangle's edge; 1 as defined.
  void SetBorderWidth(model::Int16 pixels);
  model::Int16 BorderWidth() const { return border_width_; }
  void SetLeft(float pixels);
  void SetTop(float pixels);
  void SetWidth(float pixels);
  void SetHeight(float pixels);
  float Width() const { return width_; }
  float Height() const { return height_; }
  float Left() const { return left_; }
  float Top() const { return top_; }
  ModuleLCDComponent::ColorRef BorderColor() const { return border_color_; }
  const std::string& Name() const { return name_; }
  std::int32_t Index() const { return index_; }  // -1 outside a control array

 private:
  // "ShapeBorder(0).Width": the member as injected faults name it.
  std::string MemberName(const char* member) const;
  // A position or size set, as faults name it, and the look changed.
  void SetExtent(float& extent, float pixels, const char* member);

  const UserControl* control_;
  std::uint64_t* look_version_;
  std::string name_;
  std::int32_t index_;
  float left_, top_, width_, height_;
  ModuleLCDComponent::ColorRef border_color_;
  model::Int16 border_style_;
  model::Int16 border_width_ = 1;
};

}  // namespace orv::host
