#include "app/display_choice.h"

#include "display/display.h"

namespace quarix {

bool AttachDisplay(std::string* error) {
  if (quarix_display::AttachFromEnvironment(error)) return true;
  // A user who meets this needs the ways out, not only the reason.
  *error +=
      " (set DISPLAY for real windows, use QUARIX_DISPLAY=script:FILE, or install unattended with "
      "/U)";
  return false;
}

}  // namespace quarix
