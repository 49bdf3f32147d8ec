// The installer's own resources (module 0): dialog templates, bitmaps and pointers.
//
// Dialog 269 is the overwrite prompt, dialogs 330 to 341 (no 333) the wizard's pages; pointers 261
// (installer icon), 380 (document) and 381 (folder), with masks; bitmaps 316 to 323 are the
// wizard's side pictures (100 x 275 pixels, at most 256 colours). Dialogs are written in dialog
// units (pm/resources.h). Pictures and pointers are drawn the first time a pixel of theirs is asked
// for; build/quarix-resource-preview DIR writes them all as PNG files.
#ifndef QUARIX_RESOURCES_RESOURCES_H_
#define QUARIX_RESOURCES_RESOURCES_H_

#include <span>

#include "pm/resources.h"

namespace quarix {

// Makes the resources known to the window-system layer as the executable's own. Idempotent and
// thread-safe; every user of WinDlgBox or WinLoadPointer calls it first.
void RegisterInstallerResources();

// The templates, for tests and for the module table.
const pm::DialogTemplate& OverwriteDialogTemplate();
// The wizard's pages, dialogs 330 to 341 (resources/wizard_pages.cc).
std::span<const pm::DialogTemplate> WizardPageTemplates();

}  // namespace quarix

#endif  // QUARIX_RESOURCES_RESOURCES_H_
