#include "platform/host/form.h"

#include "platform/host/form_site.h"
#include "platform/host/user_control.h"
#include "platform/model/failure.h"

namespace orv::host {

FormSite::FormSite() = default;
FormSite::~FormSite() = default;

Form::Form() = default;
Form::~Form() = default;

const std::string& Form::Name() const { return site_->name; }

const std::string& Form::Caption() const { return site_->caption; }

UserControl& Form::Controls(std::string_view name) {
  for (auto& c : site_->controls) {
    if (SameName(c->Name(), name)) return *c;
  }
  throw model::Failure(model::ErrorNumber::kObjectRequired,
                       "no control " + std::string(name) + " on " + site_->name);
}

}  // namespace orv::host
