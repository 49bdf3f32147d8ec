// The module table of the installer's resources.
#include "resources/resources.h"

#include <mutex>
#include <vector>

#include "resources/images.h"

namespace quarix {

void RegisterInstallerResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Every dialog of the executable; the wizard's pages join this list.
    static const std::vector<pm::DialogTemplate> dialogs = {
        OverwriteDialogTemplate(),
    };
    static const pm::ResourceModule module{dialogs, InstallerBitmaps(),
                                           InstallerPointers()};
    pm::RegisterResources(0, &module);
  });
}

namespace {
// A program that links this file has its resources registered before main, so
// that the wizard's first WinDlgBox finds them; the explicit calls stay for
// code that may run earlier and for tests.
const bool kRegisteredAtStart = (RegisterInstallerResources(), true);
}  // namespace

}  // namespace quarix
