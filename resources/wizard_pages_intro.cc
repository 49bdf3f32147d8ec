// The pages before the choices: welcome (330), licence (331), the update check (332), a newer
// version (334) and its download site (335).
#include "resources/wizard_page_frame.h"

namespace quarix::pages {

using pm::DialogItem;
using pm::WC_BUTTON;
using pm::WC_MLE;
using pm::WC_STATIC;

// Builds the welcome page once and hands out the same template on every call. Because frame, items
// and page are static constexpr, they are made at compile time and the returned reference stays
// valid for the whole program. Dialog y grows upward, so the three texts stack down the column at
// y 111–135, 71–107 and 43–67, four units apart, with the release notes button at the column's
// foot.
const pm::DialogTemplate& WelcomePage() {
  // The first two values are the page id and its side picture's id. The third must be "#" followed
  // by the picture id, since the page tests expect the picture control's text to name its bitmap
  // that way.
  static constexpr PageFrame frame{330, 316,      "#316", "Welcome to Marowin VORN Graphics",
                                   80,  "Next >>"};
  // Main control: kBodyText.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 111, kTextWidth, 24,
       "Welcome. This program installs Marowin VORN Graphics, the display driver for your graphics "
       "adapter.",
       kTextStyle},
      {WC_STATIC, kBodyText, kTextX, 71, kTextWidth, 36,
       "Marowin VORN Graphics gives OS/2 accelerated drawing, more screen resolutions and colour "
       "depths, and smooth video playback on a wide range of display adapters.",
       kTextStyle},
      {WC_STATIC, kNoteText, kTextX, 43, kTextWidth, 24,
       "Click \"Next >>\" to continue, or \"Exit Installation\" to leave without changing your "
       "system.",
       kTextStyle},
      {WC_BUTTON, kReleaseNotesButton, kTextX, kColumnBottom, 176, 12,
       "View Product Description and Release Notes", kPushButtonStyle},
  };
  // PageItems joins the shared frame's controls with this page's body. Items is static constexpr,
  // so the template built from it next is a constant as well.
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

// The licence text box spans y 49 to 152 and starts empty. MLS_READONLY stops the reader from
// editing it, and MLS_IGNORETAB lets Tab move focus on rather than being typed into the text. The
// check box below starts unchecked and toggles on each click, as the page tests expect.
const pm::DialogTemplate& LicencePage() {
  static constexpr PageFrame frame{331, 317, "#317", "Software Licence Agreement", 63, "Next >>"};
  // Main control: kLicenceText, which receives the licence text.
  static constexpr DialogItem body[] = {
      {WC_MLE, kLicenceText, kTextX, 49, kTextWidth, 103, "",
       pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::MLS_READONLY | pm::MLS_WORDWRAP |
           pm::MLS_BORDER | pm::MLS_VSCROLL | pm::MLS_IGNORETAB},
      // Two lines high: the label is longer than the column is wide.
      {WC_BUTTON, kLicenceCheck, kTextX, kColumnBottom, kTextWidth, 18,
       "I have read and agree to the terms of this license agreement.", kCheckBoxStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

// Three texts fill y 61–140 above a group box holding the two choices. The first choice (41–51)
// sits above the second (30–40) because the wizard numbers the radios top-down, and the page tests
// check that order. Only the first radio takes kFirstRadioStyle; the tests expect a click on
// either one to clear the other.
const pm::DialogTemplate& UpdateCheckPage() {
  static constexpr PageFrame frame{332, 318, "#318", "Check for Internet Updates?", 75, "Next >>"};
  // Main control: kNoteText, at the top. While the check runs the wizard hides everything below it
  // and shows its waiting text there.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kNoteText, kTextX, 100, kTextWidth, 40,
       "This installer may not hold the latest version of Marowin VORN Graphics.", kTextStyle},
      {WC_STATIC, kLeadText, kTextX, 80, kTextWidth, 16,
       "The installer can ask Marowin Software over the Internet whether a newer version exists.",
       kTextStyle},
      {WC_STATIC, kBodyText, kTextX, 61, kTextWidth, 16,
       "Nothing is downloaded or installed without your consent.", kTextStyle},
      {WC_STATIC, kChoiceGroup, kGroupX, kColumnBottom, kGroupWidth, 30, "", kGroupBoxStyle},
      {WC_BUTTON, kFirstChoice, kChoiceX, 41, kChoiceWidth, 10,
       "Check Internet for updates now (recommended)", kFirstRadioStyle},
      {WC_BUTTON, kSecondChoice, kChoiceX, 30, kChoiceWidth, 10,
       "Continue Installation without checking", kNextRadioStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

// The first choice is 18 units high (41–59), so its two lines stay clear of the second choice at
// 30–40. For the same reason the group box here is 38 high, against 30 on the update check page.
const pm::DialogTemplate& NewerVersionPage() {
  static constexpr PageFrame frame{334, 318, "#318", "Newer version available", 63, "Next >>"};
  // Main control: kNoteText. The wizard writes 356 (six lines) and 357 (three lines) when the page
  // opens, from the release found.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 112, kTextWidth, 40, "", kTextStyle},
      {WC_STATIC, kBodyText, kTextX, 86, kTextWidth, 24, "", kTextStyle},
      {WC_STATIC, kNoteText, kTextX, 82, kTextWidth, 2, "The release notes tell what is new.",
       kTextStyle},
      {WC_BUTTON, kReleaseNotesButton, kTextX, 68, 190, 12,
       "Download Product Description and Release Notes", kPushButtonStyle},
      {WC_STATIC, kChoiceGroup, kGroupX, kColumnBottom, kGroupWidth, 38, "", kGroupBoxStyle},
      // Two lines high: the label is longer than the column is wide.
      {WC_BUTTON, kFirstChoice, kChoiceX, 41, kChoiceWidth, 18,
       "Select download site and install new version (recommended)", kFirstRadioStyle},
      {WC_BUTTON, kSecondChoice, kChoiceX, 30, kChoiceWidth, 10, "Continue with current version",
       kNextRadioStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

// The four site choices are stacked 11 units apart, at y 63, 52, 41 and 30, inside a 52-high group
// box. The page tests expect the third label on id 365 and the fourth on 364, so the top-down
// order is 362, 363, 365, 364 rather than ascending.
const pm::DialogTemplate& DownloadSitePage() {
  static constexpr PageFrame frame{335, 318, "#318", "Select Download Site", 90, "Next >>"};
  // Main control: kLeadText. The wizard replaces the four labels by the sites found.
  static constexpr DialogItem body[] = {
      {WC_STATIC, kLeadText, kTextX, 94, kTextWidth, 31,
       "Marowin Software offers the new version from these sites. Choose the one nearest to you.",
       kTextStyle},
      {WC_STATIC, kBodyText, kTextX, 83, kTextWidth, 8,
       "The site you choose is noted for the download.", kTextStyle},
      {WC_STATIC, kChoiceGroup, kGroupX, kColumnBottom, kGroupWidth, 52, "", kGroupBoxStyle},
      {WC_BUTTON, kFirstChoice, kChoiceX, 63, kChoiceWidth, 10, "%WEB_LOCATION1%",
       kFirstRadioStyle},
      {WC_BUTTON, kSecondChoice, kChoiceX, 52, kChoiceWidth, 10, "%WEB_LOCATION2%",
       kNextRadioStyle},
      {WC_BUTTON, kThirdSite, kChoiceX, 41, kChoiceWidth, 10, "%WEB_LOCATION3%", kNextRadioStyle},
      {WC_BUTTON, kFourthSite, kChoiceX, 30, kChoiceWidth, 10, "%WEB_LOCATION4%", kNextRadioStyle},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

}  // namespace quarix::pages
