// What every wizard page template shares: the page size, the buttons, the separator above them, the
// side picture and the title, and the column in which each page places its own controls. Positions
// are dialog units, origin bottom left.
//
// The wizard lays a page out again when it opens (resources/page_layout.h): it keeps the picture
// and Exit where they are, puts the title beside the picture, moves the controls with ids from
// kFirstColumnControl to kLastColumnControl left with the title,
// lifts the controls above the page's main control by as much as the title rose, and stretches the
// main control by that amount. So a page's own controls stand in one column, those above the main
// control keep their distance to the title's lower edge, and those below it stay put.
//
// At the window system's default font metrics (two pixels a dialog unit) the picture control holds
// a picture of up to 134 x 276 pixels, drawn from its upper left corner and not scaled, and the
// laid-out column has room for every page's controls when the picture is at least 275 pixels high
// (the page's height follows the picture's).
#ifndef QUARIX_RESOURCES_WIZARD_PAGE_FRAME_H_
#define QUARIX_RESOURCES_WIZARD_PAGE_FRAME_H_

#include <array>
#include <cstddef>
#include <span>

#include "pm/controls.h"
#include "pm/resources.h"
#include "resources/control_ids.h"

namespace quarix::pages {

using pm::LONG;
using pm::PCSZ;
using pm::ULONG;

inline constexpr LONG kPageWidth = 395;
inline constexpr LONG kPageHeight = 224;
inline constexpr LONG kTitleTop = 217;
inline constexpr PCSZ kBodyFont = "9.WarpSans";
inline constexpr PCSZ kTitleFont = "9.WarpSans Bold";

// The column of a page's own controls: texts and push buttons, group boxes, and the choices inside
// a group box.
inline constexpr LONG kTextX = 189, kTextWidth = 200;
inline constexpr LONG kGroupX = 187, kGroupWidth = 203;
inline constexpr LONG kChoiceX = 193, kChoiceWidth = 195;
// The column's floor: just above the separator.
inline constexpr LONG kColumnBottom = 27;

// Every control but a radio button after the first of its group starts a group of its own, so that
// auto radio buttons only ever turn off their own set.
inline constexpr ULONG kTextStyle =
    pm::WS_VISIBLE | pm::WS_GROUP | pm::SS_TEXT | pm::DT_LEFT | pm::DT_TOP | pm::DT_WORDBREAK;
inline constexpr ULONG kGroupBoxStyle = pm::WS_VISIBLE | pm::WS_GROUP | pm::SS_GROUPBOX;
inline constexpr ULONG kPushButtonStyle =
    pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::BS_PUSHBUTTON;
inline constexpr ULONG kFirstRadioStyle =
    pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::BS_AUTORADIOBUTTON;
inline constexpr ULONG kNextRadioStyle = pm::WS_VISIBLE | pm::BS_AUTORADIOBUTTON;
inline constexpr ULONG kCheckBoxStyle =
    pm::WS_VISIBLE | pm::WS_TABSTOP | pm::WS_GROUP | pm::BS_AUTOCHECKBOX;

// What differs between the pages' frames.
struct PageFrame {
  ULONG id;               // dialog id, 330 to 341
  ULONG picture;          // bitmap id of the side picture, also the picture control's id
  PCSZ pictureName;       // "#" and the bitmap id
  PCSZ title;             // text of the title, kPageTitle
  LONG titleHeight;       // 63 to 97: the title's lower edge is the top of the page's column
  PCSZ nextLabel;         // text of kNextButton
  bool lastPage = false;  // Back and Exit are created disabled
};

inline constexpr std::size_t kFrameItems = 6;

// The frame's controls: title and picture first, the page's own controls, then the separator and
// the buttons (the order in which the keyboard visits them).
template <std::size_t N>
constexpr std::array<pm::DialogItem, kFrameItems + N> PageItems(const PageFrame& f,
                                                                const pm::DialogItem (&body)[N]) {
  using namespace pm;
  const ULONG lastPage = f.lastPage ? WS_DISABLED : 0;
  std::array<DialogItem, kFrameItems + N> items{};
  std::size_t n = 0;
  items[n++] = {
      WC_STATIC, kPageTitle,    189,     kTitleTop - f.titleHeight,
      197,       f.titleHeight, f.title, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_TOP,
      kTitleFont};
  items[n++] = {
      WC_STATIC, f.picture, 8, 28, 67, 138, f.pictureName, WS_VISIBLE | WS_GROUP | SS_BITMAP};
  for (const DialogItem& item : body) items[n++] = item;
  items[n++] = {WC_STATIC, kButtonSeparator, 12, 19, 371, 6, "", kGroupBoxStyle};
  items[n++] = {WC_BUTTON, kBackButton, 275, 5, 46, 12, "<< Back", kPushButtonStyle | lastPage};
  // No default button: Enter then gives the dialog manager's own command, which the wizard ignores,
  // so that Enter never moves on by itself.
  items[n++] = {WC_BUTTON, kNextButton, 321, 5, 48, 12, f.nextLabel, kPushButtonStyle};
  items[n++] = {
      WC_BUTTON, kExitButton, 12, 5, 59, 12, "Exit Installation", kPushButtonStyle | lastPage};
  // Every slot filled: a page built at compile time fails to compile otherwise.
  if (n != items.size()) throw "kFrameItems does not match the frame's controls";
  return items;
}

// The page's dialog: frame text "Installer" (the wizard puts the product's caption there), title
// bar and system menu, the body font for every control that names no other. It stands centred on a
// 1024 x 768 screen until the wizard centres it at its final size.
constexpr pm::DialogTemplate PageTemplate(const PageFrame& f,
                                          std::span<const pm::DialogItem> items) {
  return {f.id,
          58,
          75,
          kPageWidth,
          kPageHeight,
          "Installer",
          pm::FCF_TITLEBAR | pm::FCF_SYSMENU | pm::FCF_DLGBORDER,
          pm::WS_VISIBLE | pm::WS_SAVEBITS,
          kBodyFont,
          items};
}

// The pages, each built once on first use.
const pm::DialogTemplate& WelcomePage();        // 330
const pm::DialogTemplate& LicencePage();        // 331
const pm::DialogTemplate& UpdateCheckPage();    // 332
const pm::DialogTemplate& NewerVersionPage();   // 334
const pm::DialogTemplate& DownloadSitePage();   // 335
const pm::DialogTemplate& InstallTypePage();    // 336
const pm::DialogTemplate& DestinationPage();    // 337
const pm::DialogTemplate& DriverOptionsPage();  // 338
const pm::DialogTemplate& ReadyPage();          // 339
const pm::DialogTemplate& ProgressPage();       // 340
const pm::DialogTemplate& FinishPage();         // 341

}  // namespace quarix::pages

#endif  // QUARIX_RESOURCES_WIZARD_PAGE_FRAME_H_
