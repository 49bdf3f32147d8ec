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

class Workplace {
 public:
  virtual ~Workplace() = default;
  // WinCreateObject: returns the object's handle, or 0 when the location does not exist or
  // the object ID exists and the option does not allow updating it. With
  // CO_UPDATEIFEXISTS an object of the same ID gets the new title and setup.
  virtual ObjectHandle CreateObject(const std::string& className, const std::string& title,
                                    const std::string& setup, const std::string& location,
                                    uint32_t option) = 0;
};

Workplace& Shell();
void SetWorkplace(Workplace* replacement);  // null restores the real one

// The objects stored in a machine folder (predefined ones included), in creation order.
std::vector<DesktopObject> ReadDesktop(const std::string& machineDir);

}  // namespace platform

#endif  // QUARIX_PLATFORM_WORKPLACE_H_
