// orvanta-every-firing: the program as shipped (the same backend chosen the same way) but for
// one thing: its clock's timer fires at every interval instead of leaving out the firings
// that would repeat the frame on screen. Only bench/measure.sh runs it, beside orvanta, to
// show what the skip saves.

#include <cstdio>
#include <exception>

#include "app/FormOrvanta.h"
#include "platform/backends/desktop/desktop.h"
#include "platform/host/definition/definition.h"

int main() {
  try {
    const auto backend = orv::backends::OpenDesktopBackend({"orvanta-every-firing", "Orvanta"});
    orv::host::Application app(*backend, orv::ProjectOrvanta());
    app.SetFirings(orv::host::Application::Firings::kEvery);
    try {
      app.LoadStartup();
    } catch (const orv::host::DefinitionError& e) {
      std::fprintf(stderr, "orvanta-every-firing: %s\n", e.what());
      return 1;
    }
    return app.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta-every-firing: %s\n", e.what());
    return 1;
  }
}
