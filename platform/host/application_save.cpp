// Saving a window's definition with each control's properties as the control writes them.

#include "platform/host/application.h"
#include "platform/host/control_site.h"
#include "platform/host/form_site.h"
#include "platform/host/save_file.h"
#include "platform/host/screen_units.h"
#include "platform/host/seam.h"
#include "platform/model/numeric.h"

namespace orv::host {

// Starts from a copy of the form's definition and overwrites only what can have changed since, so
// the form's own definition stays as it was.
FormDefinition Application::Save(Form& form, Placement placement) {
  FormDefinition def = form.site()->definition;
  if (placement == Placement::kWhereItIs && !form.site()->closed) {
    // Without a position from the backend (Wayland tells none), the definition's startup mode and
    // place stay. At 15 twips a pixel, x = 100 is saved as 1500.
    if (const std::optional<PixelPoint> at = backend_.WindowPosition(form.site()->window)) {
      def.startup_position = 0;
      def.left = model::Round32(at->x * static_cast<double>(screen_.TwipsPerPixelX()));
      def.top = model::Round32(at->y * static_cast<double>(screen_.TwipsPerPixelY()));
    }
  }
  // Controls and definition entries pair by index; entries beyond the shorter list are left as
  // defined.
  for (std::size_t i = 0; i < form.site()->controls.size() && i < def.controls.size(); ++i) {
    UserControl& c = *form.site()->controls[i];
    ControlSite& s = *c.site();
    ControlPlacement& p = def.controls[i];
    p.width = model::Round32(s.width_twips);
    p.height = model::Round32(s.height_twips);
    // The host's own entries: the extent in hundredths of a millimetre.
    PropertyBag bag;
    bag.WriteProperty("_extentx", model::Value::Int32(TwipsToHimetric(s.width_twips)),
                      model::Value());
    bag.WriteProperty("_extenty", model::Value::Int32(TwipsToHimetric(s.height_twips)),
                      model::Value());
    RunHandler(c, "UserControl_WriteProperties", [&] { c.UserControl_WriteProperties(bag); });
    // Replaces the old properties outright: one the control did not write this time is gone from
    // the result.
    p.properties = bag.entries();
    if (HostSeam* seam = Seam()) seam->Saved(c);
  }
  return def;
}

void Application::SaveToFile(Form& form, const std::string& path, Placement placement) {
  // The whole text is built, write handlers included, before SaveFileWhole is entered.
  SaveFileWhole(form.Name(), path, WriteFormDefinition(Save(form, placement)));
}

}  // namespace orv::host
