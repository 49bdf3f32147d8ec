// The pages of the installation itself: ready (339), progress (340) and finish (341).
#include "resources/wizard_page_frame.h"

namespace quarix::pages {

using pm::DialogItem;
using pm::WC_BUTTON;
using pm::WC_SLIDER;
using pm::WC_STATIC;

const pm::DialogTemplate& ReadyPage() {
  // Title edge at 217 - 97 = 120, just above the lead text's top at 102 + 16 = 118. The note, the
  // main control, runs from the column's floor at 27 up to 78 and takes whatever height the title
  // gives back.
  static constexpr PageFrame frame{
      339, 321, "#321", "Ready to begin installation", 97, "Start Install"};
  // Main control: kNoteText.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 102, kTextWidth, 16,
       "The installer is ready to install Marowin VORN Graphics.", kTextStyle},
      {WC_STATIC, kBodyText, kTextX, 82, kTextWidth, 16,
       "Click \"Start Install\" to begin copying files, or \"<< Back\" to change your choices.",
       kTextStyle},
      {WC_STATIC, kNoteText, kTextX, kColumnBottom, kTextWidth, 51,
       "Installation takes a few minutes. CONFIG.SYS is backed up before it is changed.",
       kTextStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& ProgressPage() {
  // Title edge at 217 - 66 = 151 and the body text ends at 133 + 16 = 149. The slider, 105 to 119,
  // lies inside the Progress group box, 101 to 129, and the status text fills the column from 27
  // to 97.
  static constexpr PageFrame frame{340, 322,      "#322", "Installing Marowin VORN Graphics",
                                   66,  "Next >>"};
  // Main control: kNoteText, below the progress bar; the install run writes it.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kBodyText, kTextX, 133, kTextWidth, 16,
       "Please wait while Marowin VORN Graphics is installed. This takes a few minutes.",
       kTextStyle},
      {WC_STATIC, kProgressGroup, kGroupX, 101, kGroupWidth, 28, "Progress", kGroupBoxStyle},
      {WC_SLIDER, kProgressSlider, kChoiceX, 105, kChoiceWidth, 14, "",
       pm::WS_VISIBLE | pm::WS_GROUP | pm::SLS_HORIZONTAL | pm::SLS_READONLY | pm::SLS_RIBBONSTRIP,
       nullptr, 0, 100},
      {WC_STATIC, kStatusText, kTextX, kColumnBottom, kTextWidth, 70, "", kTextStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& FinishPage() {
  // The last-page flag creates Back and Exit disabled, so the Next button, labelled Finish here,
  // is the only enabled frame button. Title edge at 217 - 72 = 145 and the lead text ends at 143;
  // both radio buttons share one group, since only the first carries WS_GROUP.
  static constexpr PageFrame frame{
      341, 323, "#323", "Marowin VORN Graphics Installation Completed", 72, "Finish", true};
  // Main control: kLeadText. Neither choice is checked: the user picks one, or none.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 80, kTextWidth, 63,
       "Marowin VORN Graphics has been installed on your computer.", kTextStyle},
      {WC_STATIC, kNoteText, kTextX, 61, kTextWidth, 16,
       "The new display driver becomes active after the system has been restarted. Choose when to "
       "restart:",
       kTextStyle},
      {WC_STATIC, kChoiceGroup, kGroupX, kColumnBottom, kGroupWidth, 30, "", kGroupBoxStyle},
      {WC_BUTTON, kFirstChoice, kChoiceX, 41, kChoiceWidth, 10, "Reboot now (recommended)",
       kFirstRadioStyle},
      {WC_BUTTON, kRebootLater, kChoiceX, 30, kChoiceWidth, 10, "Reboot later", kNextRadioStyle},
  };
  // Five body items plus six from the frame make eleven; PageItems refuses to compile if that
  // count and its slots disagree.
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

}  // namespace quarix::pages
