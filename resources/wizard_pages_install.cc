// The pages of the installation itself: ready (339), progress (340) and finish (341).
#include "resources/wizard_page_frame.h"

namespace quarix::pages {

using pm::DialogItem;
using pm::WC_BUTTON;
using pm::WC_SLIDER;
using pm::WC_STATIC;

const pm::DialogTemplate& ReadyPage() {
  static constexpr PageFrame frame{
      339, 321, "#321", "Ready to begin installation", 97, "Start Install"};
  // Main control: 358.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 356, kTextX, 102, kTextWidth, 16,
       "The installer is ready to install Marowin VORN Graphics.", kText},
      {WC_STATIC, 357, kTextX, 82, kTextWidth, 16,
       "Click \"Start Install\" to begin copying files, or \"<< Back\" to change your choices.",
       kText},
      {WC_STATIC, 358, kTextX, kColumnBottom, kTextWidth, 51,
       "Installation takes a few minutes. CONFIG.SYS is backed up before it is changed.", kText},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& ProgressPage() {
  static constexpr PageFrame frame{340, 322,      "#322", "Installing Marowin VORN Graphics",
                                   66,  "Next >>"};
  // Main control: 358, below the progress bar; the install run writes it.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 357, kTextX, 133, kTextWidth, 16,
       "Please wait while Marowin VORN Graphics is installed. This takes a few minutes.", kText},
      {WC_STATIC, 372, kGroupX, 101, kGroupWidth, 28, "Progress", kGroupBox},
      {WC_SLIDER, 369, kChoiceX, 105, kChoiceWidth, 14, "",
       pm::WS_VISIBLE | pm::WS_GROUP | pm::SLS_HORIZONTAL | pm::SLS_READONLY | pm::SLS_RIBBONSTRIP,
       nullptr, 0, 100},
      {WC_STATIC, 358, kTextX, kColumnBottom, kTextWidth, 70, "", kText},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& FinishPage() {
  static constexpr PageFrame frame{
      341, 323, "#323", "Marowin VORN Graphics Installation Completed", 72, "Finish", true};
  // Main control: 356. Neither choice is checked: the user picks one, or none.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 356, kTextX, 80, kTextWidth, 63,
       "Marowin VORN Graphics has been installed on your computer.", kText},
      {WC_STATIC, 358, kTextX, 61, kTextWidth, 16,
       "The new display driver becomes active after the system has been restarted. Choose when to "
       "restart:",
       kText},
      {WC_STATIC, 373, kGroupX, kColumnBottom, kGroupWidth, 30, "", kGroupBox},
      {WC_BUTTON, 362, kChoiceX, 41, kChoiceWidth, 10, "Reboot now (recommended)", kFirstChoice},
      {WC_BUTTON, 368, kChoiceX, 30, kChoiceWidth, 10, "Reboot later", kNextChoice},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

}  // namespace quarix::pages
