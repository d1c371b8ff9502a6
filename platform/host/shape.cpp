#include "platform/host/shape.h"

#include "platform/host/seam.h"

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

std::string Shape::MemberName(const char* member) const {
  return name_ + "(" + std::to_string(index_) + ")." + member;
}

void Shape::SetBorderStyle(model::Int16 style) {
  CheckFault(control_, MemberName("BorderStyle"));
  border_style_ = style;
  ++*look_version_;
}

void Shape::SetWidth(float pixels) {
  CheckFault(control_, MemberName("Width"));
  width_ = pixels;
  ++*look_version_;
}

void Shape::SetHeight(float pixels) {
  CheckFault(control_, MemberName("Height"));
  height_ = pixels;
  ++*look_version_;
}

}  // namespace orv::host
