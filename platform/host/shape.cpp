#include "platform/host/shape.h"

#include "platform/host/control_site.h"
#include "platform/host/seam.h"
#include "platform/model/failure.h"

namespace orv::host {

Shape::Shape(ControlSite& site, const ConstituentDefinition& d)
    : site_(&site),
      name_(d.name),
      index_(d.index.value_or(-1)),  // not an element of a control array
      // A user control's own definition is laid out at the design density of 15 twips per
      // pixel, so its constituents keep their pixel positions on any display.
      left_(static_cast<float>(model::Round32(d.left / 15.0))),
      top_(static_cast<float>(model::Round32(d.top / 15.0))),
      width_(static_cast<float>(model::Round32(d.width / 15.0))),
      height_(static_cast<float>(model::Round32(d.height / 15.0))),
      border_color_(d.border_color),
      border_style_(model::To16(d.border_style)) {}

std::string Shape::MemberName(const char* member) const {
  return name_ + "(" + std::to_string(index_) + ")." + member;
}

void Shape::SetBorderStyle(model::Int16 style) {
  CheckFault(site_->control, MemberName("BorderStyle"));
  border_style_ = style;
  ++site_->look_version;
}

void Shape::SetBorderWidth(model::Int16 pixels) {
  CheckFault(site_->control, MemberName("BorderWidth"));
  if (pixels < 1) throw model::Failure(model::ErrorNumber::kInvalidPropertyValue);
  border_width_ = pixels;
  ++site_->look_version;
}

void Shape::SetLeft(float pixels) {
  CheckFault(site_->control, MemberName("Left"));
  left_ = pixels;
  ++site_->look_version;
}

void Shape::SetTop(float pixels) {
  CheckFault(site_->control, MemberName("Top"));
  top_ = pixels;
  ++site_->look_version;
}

void Shape::SetWidth(float pixels) {
  CheckFault(site_->control, MemberName("Width"));
  width_ = pixels;
  ++site_->look_version;
}

void Shape::SetHeight(float pixels) {
  CheckFault(site_->control, MemberName("Height"));
  height_ = pixels;
  ++site_->look_version;
}

}  // namespace orv::host
