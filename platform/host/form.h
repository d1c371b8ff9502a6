#pragma once
// The code of a window. A window class derives from it and overrides the handlers it has.

#include <memory>
#include <string>
#include <string_view>

#include "platform/host/event_sink.h"
#include "platform/model/numeric.h"

namespace orv::host {

class UserControl;
struct FormSite;

class Form : public EventSink {
 public:
  Form();
  ~Form() override;

  const std::string& Name() const;
  // A control on this window by name (case-insensitive); Failure(kObjectRequired) for none.
  UserControl& Controls(std::string_view name);

  virtual void Form_Load() {}
  virtual void Form_Unload(model::Int16& /*cancel*/) {}

  // Host side: the window's site, present once the host has created the window.
  FormSite* site() const { return site_.get(); }

 private:
  // Only the loader sites a window, once, after its class has made it.
  friend class Application;
  std::unique_ptr<FormSite> site_;
};

}  // namespace orv::host
