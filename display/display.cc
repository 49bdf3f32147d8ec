// Display attachment from the environment.
#include "display/display.h"

#include <cstdlib>
#include <string>

namespace quarix_display {

bool AttachFromEnvironment(std::string* error) {
  *error = "no display available";
  return false;
}

}  // namespace quarix_display
