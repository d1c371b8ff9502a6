/*
 * Answers for a window from its site, and copes with having none yet: the name is then empty and
 * every control lookup throws.
 */
#include "platform/host/form.h"

#include "platform/host/form_site.h"
#include "platform/host/user_control.h"
#include "platform/model/failure.h"
#include "platform/model/names.h"

namespace orv::host {

// Defined here because destroying the unique_ptrs needs UserControl and FormSite as complete
// types.
FormSite::FormSite() = default;
FormSite::~FormSite() = default;

Form::Form() = default;
Form::~Form() = default;

namespace {
const std::string kNoText;  // a window the host has not sited yet has no name
}  // namespace

const std::string& Form::Name() const { return site_ ? site_->name : kNoText; }

UserControl& Form::Controls(std::string_view name) {
  if (site_) {
    for (auto& c : site_->controls) {
      if (model::SameName(c->Name(), name)) return *c;
    }
  }
  throw model::Failure(model::ErrorNumber::kObjectRequired,
                       "no control " + std::string(name) + " on " + Name());
}

}  // namespace orv::host
