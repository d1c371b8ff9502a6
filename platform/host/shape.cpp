/*
 * Holds a rectangle outline's place, size and border, starting from a stored definition converted
 * to pixels at the design density. Each setter first lets the test seam raise an injected failure,
 * then stores the value and bumps a counter owned outside the shape, so a failure leaves both as
 * they were. The counter is held by pointer and must outlive the shape.
 */
#include "platform/host/shape.h"

#include "platform/host/seam.h"
#include "platform/model/failure.h"

namespace orv::host {
namespace {

// A user control's own definition is laid out at the design density, so its constituents keep
// their pixel positions on any display.
float DesignPixels(std::int32_t twips) {
  return static_cast<float>(model::Round32(twips / static_cast<double>(kDesignTwipsPerPixel)));
}

}  // namespace

Shape::Shape(const UserControl* control, std::uint64_t& look_version,
             const ConstituentDefinition& d)
    : control_(control),
      look_version_(&look_version),
      name_(d.name),
      index_(d.index.value_or(-1)),  // not an element of a control array
      left_(DesignPixels(d.left)),
      top_(DesignPixels(d.top)),
      width_(DesignPixels(d.width)),
      height_(DesignPixels(d.height)),
      border_color_(d.border_color),
      border_style_(model::To16(d.border_style)) {}

// Outside a control array the index is part of the name too, as in "ShapeBorder(-1).Width".
std::string Shape::MemberName(const char* member) const {
  return name_ + "(" + std::to_string(index_) + ")." + member;
}

void Shape::SetBorderStyle(model::Int16 style) {
  CheckFault(control_, MemberName("BorderStyle"));
  border_style_ = style;
  ++*look_version_;
}

void Shape::SetBorderWidth(model::Int16 pixels) {
  CheckFault(control_, MemberName("BorderWidth"));
  // Refused before anything is stored, so the old width stays and the counter does not move.
  if (pixels < 1) throw model::Failure(model::ErrorNumber::kInvalidPropertyValue);
  border_width_ = pixels;
  ++*look_version_;
}

void Shape::SetLeft(float pixels) { SetExtent(left_, pixels, "Left"); }

void Shape::SetTop(float pixels) { SetExtent(top_, pixels, "Top"); }

void Shape::SetWidth(float pixels) { SetExtent(width_, pixels, "Width"); }

void Shape::SetHeight(float pixels) { SetExtent(height_, pixels, "Height"); }

// The extent is one of the shape's own four floats, stored without a range check; the counter
// moves even when the value is the same.
void Shape::SetExtent(float& extent, float pixels, const char* member) {
  CheckFault(control_, MemberName(member));
  extent = pixels;
  ++*look_version_;
}

}  // namespace orv::host
