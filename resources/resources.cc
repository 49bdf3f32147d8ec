// The module table of the installer's resources.
#include "resources/resources.h"

#include <mutex>
#include <vector>

#include "resources/images.h"

namespace quarix {

void RegisterInstallerResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Every dialog of the executable.
    static const std::vector<pm::DialogTemplate> dialogs = [] {
      std::vector<pm::DialogTemplate> all = {OverwriteDialogTemplate()};
      for (const pm::DialogTemplate& page : WizardPageTemplates()) all.push_back(page);
      return all;
    }();
    static const pm::ResourceModule module{dialogs, InstallerBitmaps(), InstallerPointers()};
    pm::RegisterResources(0, &module);
  });
}

namespace {
// A program that links this file has its resources registered before main, so that the wizard's
// first WinDlgBox finds them; the explicit calls stay for code that may run earlier and for tests.
const bool kRegisteredAtStart = (RegisterInstallerResources(), true);
}  // namespace

}  // namespace quarix
