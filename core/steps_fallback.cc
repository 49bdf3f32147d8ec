// Do-nothing stand-ins for the operations of later installer steps whose
// sources have not landed yet (the build defines QUARIX_FALLBACK_* for each
// missing one). Weak, so a real definition always wins. This file goes away
// once all of them exist.
#include "actions/config_sys.h"
#include "actions/desktop_objects.h"
#include "actions/install_run.h"
#include "hardware/pci_check.h"

namespace quarix {

#ifdef QUARIX_FALLBACK_CHECK_DISPLAY_ADAPTER
__attribute__((weak)) void CheckDisplayAdapter() {}
#endif
#ifdef QUARIX_FALLBACK_RUN_INSTALL
__attribute__((weak)) void RunInstall() {}
#endif
#ifdef QUARIX_FALLBACK_CREATE_DESKTOP_OBJECTS
__attribute__((weak)) void CreateDesktopObjects() {}
#endif
#ifdef QUARIX_FALLBACK_EDIT_CONFIG_SYS
__attribute__((weak)) int EditConfigSys() { return 0; }
#endif

}  // namespace quarix
