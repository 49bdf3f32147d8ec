// The Workplace Shell stand-in: an object store inside the machine.
#ifndef QUARIX_PLATFORM_WORKPLACE_H_
#define QUARIX_PLATFORM_WORKPLACE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using ObjectHandle = uint32_t;

inline constexpr uint32_t CO_FAILIFEXISTS = 0;
inline constexpr uint32_t CO_REPLACEIFEXISTS = 1;
inline constexpr uint32_t CO_UPDATEIFEXISTS = 2;

struct DesktopObject {
  ObjectHandle handle = 0;
  std::string className;
  std::string title;
  std::string objectId;  // "<...>" or empty
  std::string location;  // object ID of the folder that holds it
  std::string setup;     // setup string as last given
};

// The objects stored in a machine folder (predefined ones included), in creation order.
std::vector<DesktopObject> ReadDesktop(const std::string& machineDir);

}  // namespace platform

#endif  // QUARIX_PLATFORM_WORKPLACE_H_
