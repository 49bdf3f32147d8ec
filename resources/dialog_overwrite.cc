// Dialog 269: the overwrite prompt.
#include "pm/controls.h"
#include "resources/control_ids.h"
#include "resources/resources.h"

namespace quarix {

// Builds the template once, on the first call, through function-local statics, and returns a
// reference that stays valid for the life of the process, so the module table can hold it.
const pm::DialogTemplate& OverwriteDialogTemplate() {
  using namespace pm;
  static constexpr ULONG kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  static constexpr PCSZ kBold = "9.WarpSans Bold";
  // The four buttons share one row at y 5 and are 38 units wide. Yes carries BS_DEFAULT, so Enter
  // answers Yes, and WS_GROUP starts the tab group there.
  static const DialogItem items[] = {
      {WC_BUTTON, kYesButton, 5, 5, 38, 12, "~Yes", kButton | BS_DEFAULT | WS_GROUP, kBold},
      {WC_BUTTON, kNoButton, 49, 5, 38, 12, "~No", kButton, kBold},
      {WC_BUTTON, kAllButton, 92, 5, 38, 12, "~All", kButton, kBold},
      {WC_BUTTON, kCancelButton, 134, 5, 38, 12, "~Cancel", kButton, kBold},
      {WC_STATIC, kOverwriteQuestion, 8, 21, 161, 35, "",
       WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, "9.WarpSans"},
  };
  // The window's place and size are in dialog units, at 182, 151 and 178 by 62; the items'
  // coordinates are relative to this window.
  static const DialogTemplate dialog{kOverwriteDialog,
                                     182,
                                     151,
                                     178,
                                     62,
                                     "Installer",
                                     FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
                                     WS_VISIBLE | WS_SAVEBITS,
                                     "9.WarpSans",
                                     items};
  return dialog;
}

}  // namespace quarix
