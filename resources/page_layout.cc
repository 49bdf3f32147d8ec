/*
 * Maps a wizard page's dialog id to its main control and lays out an opened page around a side
 * picture. PageMainControl picks the control that LayoutPage stretches. LayoutPage then resizes
 * and centres the page, widens the separator and sets the title beside the picture. Last, it
 * shifts the page's column of controls to follow the title.
 */
#include "resources/page_layout.h"

#include <algorithm>
#include <vector>

#include "pm/display.h"
#include "resources/control_ids.h"

namespace quarix {

namespace {}  // namespace

// Unlisted ids give 0. No column control then matches, so mainY stays 0 and every column control
// above y 0 rises.
pm::ULONG PageMainControl(pm::ULONG dialogId) {
  switch (dialogId) {
    case 330:  // welcome
    case 336:  // installation type
      return kBodyText;
    case 331:  // licence
      return kLicenceText;
    case 332:  // update check
    case 334:  // newer version
    case 338:  // driver options
    case 339:  // ready
    case 340:  // progress
      return kNoteText;
    case 335:  // download site
    case 341:  // finish
      return kLeadText;
    case 337:  // destination
      return kDirectoryContainer;
    default:
      return 0;
  }
}

void LayoutPage(pm::HWND page, pm::ULONG mainControl, pm::LONG pictureWidth,
                pm::LONG pictureHeight) {
  const pm::HWND title = pm::WinWindowFromID(page, kPageTitle);
  const pm::HWND separator = pm::WinWindowFromID(page, kButtonSeparator);
  pm::SWP t, sep, bar;
  // A failed query means the page keeps its template layout. A missing title bar counts as 0 high.
  if (!pm::WinQueryWindowPos(title, &t) || !pm::WinQueryWindowPos(separator, &sep)) return;
  const pm::HWND titleBar = pm::WinWindowFromID(page, pm::FID_TITLEBAR);
  const pm::LONG cyBar = pm::WinQueryWindowPos(titleBar, &bar) ? bar.cy : 0;

  // For example, a title 200 wide beside a 100-wide picture gives 340. On a 1024-wide screen, x is
  // then (1024 - 340) / 2 = 342.
  const pm::LONG cx = t.cx + pictureWidth + 40;
  const pm::LONG cy = pictureHeight + cyBar + sep.y + 55;
  const pm::LONG screenX = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXSCREEN);
  const pm::LONG screenY = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CYSCREEN);
  pm::WinSetWindowPos(page, pm::HWND_TOP, (screenX - cx) / 2, (screenY - cy) / 2, cx, cy,
                      pm::SWP_MOVE | pm::SWP_SIZE | pm::SWP_SHOW | pm::SWP_ACTIVATE);

  pm::WinSetWindowPos(separator, pm::NULLHANDLE, 10, sep.y, cx - 20, sep.cy,
                      pm::SWP_MOVE | pm::SWP_SIZE);
  const pm::LONG titleX = pictureWidth + 25;
  const pm::LONG titleY = pictureHeight + sep.y + 25;
  pm::WinSetWindowPos(title, pm::NULLHANDLE, titleX, titleY, t.cx, 20, pm::SWP_MOVE | pm::SWP_SIZE);
  // Positive when the title moved left. Each column control moves left by the same amount.
  const pm::LONG shiftX = t.x - titleX;

  // The controls to move, with their template positions, read before any of them moves.
  std::vector<pm::SWP> moved;
  // Starts at the title's template y, so shiftY measures from the highest of the title and the
  // column.
  pm::LONG topY = t.y;
  pm::LONG mainY = 0;
  // All positions are read before any move, so each control shifts from its template place.
  for (pm::HWND child : pm::ChildWindows(page)) {
    const pm::ULONG id = pm::WinQueryWindowUShortId(child);
    pm::SWP pos;
    if (id < kFirstColumnControl || id > kLastColumnControl || !pm::WinQueryWindowPos(child, &pos))
      continue;
    moved.push_back(pos);
    topY = std::max(topY, pos.y);
    if (id == mainControl) mainY = pos.y;
  }
  // For example, on page 330 the title's bottom is at 274 and moves to 338, so shiftY is 64.
  const pm::LONG shiftY = topY == 0 ? 0 : titleY - topY;
  for (const pm::SWP& pos : moved) {
    pm::LONG y = pos.y;
    pm::LONG height = pos.cy;
    // The main control keeps its bottom and grows upward by shiftY, so it meets the raised
    // controls. Controls at or below its y stay where they are and only move left.
    if (pm::WinQueryWindowUShortId(pos.hwnd) == mainControl) {
      height += shiftY;
    } else if (pos.y > mainY) {
      y += shiftY;
    }
    pm::WinSetWindowPos(pos.hwnd, pm::NULLHANDLE, pos.x - shiftX, y, pos.cx, height,
                        pm::SWP_MOVE | pm::SWP_SIZE);
  }
}

}  // namespace quarix
