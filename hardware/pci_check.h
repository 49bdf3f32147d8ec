// The PCI display-adapter check against the driver table of package 0.
#ifndef QUARIX_HARDWARE_PCI_CHECK_H_
#define QUARIX_HARDWARE_PCI_CHECK_H_

#include <string>

#include "core/exit_codes.h"
#include "core/install_context.h"

namespace quarix {

// Determines the PciCheckResult and shows its message; the result only informs. Extracts
// "driver.tab" from package 0 into the boot drive's root (which becomes the current drive and
// directory of ctx's Env) and deletes it again afterwards. Main thread. ExitCode::kNormal, or
// kNoMarker when package 0's marker is missing (after "Could not find ZIP header in
// executable."): the installer must then end with it.
ExitCode CheckDisplayAdapter(InstallContext& ctx);

// PciCheckResult.
inline constexpr int kPciSupported = 0;  // listed with status "0": no message
inline constexpr int kPciListedUnsupported = -1;
inline constexpr int kPciNotListed = -2;
inline constexpr int kPciNoAdapter = -3;  // also without OEMHLP$ or PCI services
inline constexpr int kPciNoTable = -4;    // the table is missing or unreadable: no message

// The result for the machine's PCI bus and the driver table at tablePath (an OS/2 path), without
// messages and without touching the table file.
int DeterminePciCheckResult(const std::string& tablePath);

// The message for a result (before variable expansion); null for 0 and -4.
const char* PciCheckMessage(int result);

}  // namespace quarix

#endif  // QUARIX_HARDWARE_PCI_CHECK_H_
