// The pages before the choices: welcome (330), licence (331), the update check (332), a newer
// version (334) and its download site (335).
#include "resources/wizard_page_frame.h"

namespace quarix::pages {

using pm::DialogItem;
using pm::WC_BUTTON;
using pm::WC_MLE;
using pm::WC_STATIC;

const pm::DialogTemplate& WelcomePage() {
  static constexpr PageFrame frame{330, 316,      "#316", "Welcome to Marowin VORN Graphics",
                                   80,  "Next >>"};
  // Main control: 357.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 356, kTextX, 111, kTextWidth, 24,
       "Welcome. This program installs Marowin VORN Graphics, the display driver for your graphics "
       "adapter.",
       kText},
      {WC_STATIC, 357, kTextX, 71, kTextWidth, 36,
       "Marowin VORN Graphics gives OS/2 accelerated drawing, more screen resolutions and colour "
       "depths, and smooth video playback on a wide range of display adapters.",
       kText},
      {WC_STATIC, 358, kTextX, 43, kTextWidth, 24,
       "Click \"Next >>\" to continue, or \"Exit Installation\" to leave without changing your "
       "system.",
       kText},
      {WC_BUTTON, 359, kTextX, kColumnBottom, 176, 12, "View Product Description and Release Notes",
       kPushButton},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& LicencePage() {
  static constexpr PageFrame frame{331, 317, "#317", "Software Licence Agreement", 63, "Next >>"};
  // Main control: 360, which receives the licence text.
  static constexpr DialogItem body[] = {
      {WC_MLE, 360, kTextX, 49, kTextWidth, 103, "",
       pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::MLS_READONLY | pm::MLS_WORDWRAP |
           pm::MLS_BORDER | pm::MLS_VSCROLL | pm::MLS_IGNORETAB},
      // Two lines high: the label is longer than the column is wide.
      {WC_BUTTON, 361, kTextX, kColumnBottom, kTextWidth, 18,
       "I have read and agree to the terms of this license agreement.", kCheckBox},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& UpdateCheckPage() {
  static constexpr PageFrame frame{332, 318, "#318", "Check for Internet Updates?", 75, "Next >>"};
  // Main control: 358, at the top. While the check runs the wizard hides everything below it and
  // shows its waiting text there.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 358, kTextX, 100, kTextWidth, 40,
       "This installer may not hold the latest version of Marowin VORN Graphics.", kText},
      {WC_STATIC, 356, kTextX, 80, kTextWidth, 16,
       "The installer can ask Marowin Software over the Internet whether a newer version exists.",
       kText},
      {WC_STATIC, 357, kTextX, 61, kTextWidth, 16,
       "Nothing is downloaded or installed without your consent.", kText},
      {WC_STATIC, 373, kGroupX, kColumnBottom, kGroupWidth, 30, "", kGroupBox},
      {WC_BUTTON, 362, kChoiceX, 41, kChoiceWidth, 10,
       "Check Internet for updates now (recommended)", kFirstChoice},
      {WC_BUTTON, 363, kChoiceX, 30, kChoiceWidth, 10, "Continue Installation without checking",
       kNextChoice},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& NewerVersionPage() {
  static constexpr PageFrame frame{334, 318, "#318", "Newer version available", 63, "Next >>"};
  // Main control: 358. The wizard writes 356 (six lines) and 357 (three lines) when the page opens,
  // from the release found.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 356, kTextX, 112, kTextWidth, 40, "", kText},
      {WC_STATIC, 357, kTextX, 86, kTextWidth, 24, "", kText},
      {WC_STATIC, 358, kTextX, 82, kTextWidth, 2, "The release notes tell what is new.", kText},
      {WC_BUTTON, 359, kTextX, 68, 190, 12, "Download Product Description and Release Notes",
       kPushButton},
      {WC_STATIC, 373, kGroupX, kColumnBottom, kGroupWidth, 38, "", kGroupBox},
      // Two lines high: the label is longer than the column is wide.
      {WC_BUTTON, 362, kChoiceX, 41, kChoiceWidth, 18,
       "Select download site and install new version (recommended)", kFirstChoice},
      {WC_BUTTON, 363, kChoiceX, 30, kChoiceWidth, 10, "Continue with current version",
       kNextChoice},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

const pm::DialogTemplate& DownloadSitePage() {
  static constexpr PageFrame frame{335, 318, "#318", "Select Download Site", 90, "Next >>"};
  // Main control: 356. The wizard replaces the four labels by the sites found.
  static constexpr DialogItem body[] = {
      {WC_STATIC, 356, kTextX, 94, kTextWidth, 31,
       "Marowin Software offers the new version from these sites. Choose the one nearest to you.",
       kText},
      {WC_STATIC, 357, kTextX, 83, kTextWidth, 8, "The site you choose is noted for the download.",
       kText},
      {WC_STATIC, 373, kGroupX, kColumnBottom, kGroupWidth, 52, "", kGroupBox},
      {WC_BUTTON, 362, kChoiceX, 63, kChoiceWidth, 10, "%WEB_LOCATION1%", kFirstChoice},
      {WC_BUTTON, 363, kChoiceX, 52, kChoiceWidth, 10, "%WEB_LOCATION2%", kNextChoice},
      {WC_BUTTON, 365, kChoiceX, 41, kChoiceWidth, 10, "%WEB_LOCATION3%", kNextChoice},
      {WC_BUTTON, 364, kChoiceX, 30, kChoiceWidth, 10, "%WEB_LOCATION4%", kNextChoice},
  };
  static constexpr auto items = PageItems(frame, body);
  static constexpr pm::DialogTemplate page = PageTemplate(frame, items);
  return page;
}

}  // namespace quarix::pages
