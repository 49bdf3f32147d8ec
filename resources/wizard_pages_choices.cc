// The pages of the user's choices: installation type (336), destination (337) and driver options
// (338).
#include "resources/wizard_page_frame.h"

namespace quarix::pages {

using pm::DialogItem;
using pm::WC_BUTTON;
using pm::WC_COMBOBOX;
using pm::WC_CONTAINER;
using pm::WC_ENTRYFIELD;
using pm::WC_STATIC;

// Built once: frame, items and template are all static constexpr, so the ten items (six from the
// frame plus these four) are fixed at compile time and every call returns the same reference.
const pm::DialogTemplate& InstallTypePage() {
  // Title height 70 puts the title's lower edge at 217 - 70 = 147; the body text reaches 61 + 84 =
  // 145, two units below it, and the group box spans 27 to 57 with the choices at 41 and 30 inside
  // it.
  static constexpr PageFrame frame{336, 319, "#319", "Select Installation Type", 70, "Next >>"};
  // Main control: kBodyText.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kBodyText, kTextX, 61, kTextWidth, 84,
       "Express installation puts Marowin VORN Graphics into \\VORN on the boot drive and "
       "activates the new display driver. Custom installation lets you choose the directory and "
       "the driver options.",
       kTextStyle},
      {WC_STATIC, kChoiceGroup, kGroupX, kColumnBottom, kGroupWidth, 30, "", kGroupBoxStyle},
      {WC_BUTTON, kFirstChoice, kChoiceX, 41, kChoiceWidth, 10,
       "Express Installation (recommended)", kFirstRadioStyle},
      {WC_BUTTON, kSecondChoice, kChoiceX, 30, kChoiceWidth, 10, "Custom Installation",
       kNextRadioStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& DestinationPage() {
  // Title edge at 217 - 85 = 132 and the lead text ends at 114 + 16 = 130. The container, 40 to
  // 96, is the control the wizard stretches, so the lead text and drive list above it rise with
  // the title while the entry field on the floor stays put.
  static constexpr PageFrame frame{337, 320, "#320", "Select Destination Directory", 85, "Next >>"};
  // Main control: kDirectoryContainer, the directories. The drive list above it is only as high as
  // its closed form: the list opens over the container.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 114, kTextWidth, 16,
       "Select the directory for the Marowin VORN Graphics files. Double-click a folder to open it.",
       kTextStyle},
      {WC_COMBOBOX, kDriveList, kTextX, 99, kTextWidth, 12, "c: OS/2",
       pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::CBS_DROPDOWNLIST},
      {WC_CONTAINER, kDirectoryContainer, kTextX, 40, kTextWidth, 56, "",
       pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::CCS_READONLY | pm::CCS_SINGLESEL |
           pm::CCS_AUTOPOSITION},
      {WC_ENTRYFIELD, kDirectoryEntry, kTextX, kColumnBottom, kTextWidth, 10, "c:\\VORN",
       pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::ES_LEFT | pm::ES_AUTOSCROLL |
           pm::ES_MARGIN,
       nullptr, 400},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& DriverOptionsPage() {
  // Title edge at 217 - 80 = 137 and the lead text ends at 111 + 24 = 135; the lead and body texts
  // above the note are lifted with the title, the note grows, and the group box from 27 to 57 with
  // its two radio buttons stays where it is.
  static constexpr PageFrame frame{338, 318, "#318", "OS/2 Driver Options", 80, "Next >>"};
  // Main control: kNoteText.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 111, kTextWidth, 24,
       "Marowin VORN Graphics includes DEZAVAVI, a display driver for OS/2 that takes the place of "
       "the current one.",
       kTextStyle},
      {WC_STATIC, kBodyText, kTextX, 84, kTextWidth, 24,
       "DEZAVAVI is optional. Without it, the files are installed but OS/2 keeps its current "
       "display driver.",
       kTextStyle},
      {WC_STATIC, kNoteText, kTextX, 61, kTextWidth, 20,
       "The new driver becomes active after the system has been restarted.", kTextStyle},
      {WC_STATIC, kChoiceGroup, kGroupX, kColumnBottom, kGroupWidth, 30, "", kGroupBoxStyle},
      {WC_BUTTON, kFirstChoice, kChoiceX, 41, kChoiceWidth, 10,
       "Activate Marowin DEZAVAVI driver (recommended)", kFirstRadioStyle},
      {WC_BUTTON, kSecondChoice, kChoiceX, 30, kChoiceWidth, 10,
       "Leave current OS/2 display driver active", kNextRadioStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

}  // namespace quarix::pages
