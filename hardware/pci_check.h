// The PCI display-adapter check against the driver table of package 0.
#ifndef QUARIX_HARDWARE_PCI_CHECK_H_
#define QUARIX_HARDWARE_PCI_CHECK_H_

namespace quarix {

// Determines the PciCheckResult and shows its message; the result only informs.
void CheckDisplayAdapter();

}  // namespace quarix

#endif  // QUARIX_HARDWARE_PCI_CHECK_H_
