// The demo program with one addition for the signal tests: its window says on stdout when it
// is running and when its unload handler has run, with the live drawing objects at each.

#include <cstdio>
#include <exception>
#include <memory>

#include "app/FormOrvanta.h"
#include "platform/backends/desktop/desktop.h"
#include "platform/raster/raster.h"

namespace {

class ProbeForm : public orv::FormOrvanta {
 public:
  void Form_Load() override {
    FormOrvanta::Form_Load();
    std::printf("Form_Load ran; live drawing objects: %d\n", orv::raster::LiveObjects());
    std::fflush(stdout);
  }
  void Form_Unload(orv::model::Int16& cancel) override {
    FormOrvanta::Form_Unload(cancel);
    std::printf("Form_Unload ran; live drawing objects: %d\n", orv::raster::LiveObjects());
    std::fflush(stdout);
  }
};

}  // namespace

int main() {
  try {
    const auto backend = orv::backends::OpenDesktopBackend({"unload_probe", "Orvanta"});
    orv::host::Project project = orv::ProjectOrvanta();
    project.forms.at(0).make = [] { return std::make_unique<ProbeForm>(); };
    int status = 0;
    {
      orv::host::Application app(*backend, std::move(project));
      app.LoadStartup();
      status = app.Run();
    }
    std::printf("exit %d; live drawing objects: %d\n", status, orv::raster::LiveObjects());
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unload_probe: %s\n", e.what());
    return 1;
  }
}
