// Checks of a dialog created from its template, for the tests and the resource preview tool: the
// problems a user would see (controls outside the dialog or on top of each other, clipped text).
// The wizard's own layout of a page is resources/page_layout.h.
//
// Text is measured the way the window system sizes dialogs: every character one cell of the dialog
// font, DialogUnitsToPixelsX(4) wide and DialogUnitsToPixelsY(8) high. Real fonts are proportional
// and mostly narrower, so text that fits here fits on a display.
//
// Call on a thread with a message queue; the page must not be shown by a modal loop meanwhile.
#ifndef QUARIX_TESTING_PAGE_CHECK_H_
#define QUARIX_TESTING_PAGE_CHECK_H_

#include <algorithm>
#include <string>
#include <vector>

#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"

namespace quarix::page_check {

using pm::HWND;
using pm::LONG;
using pm::ULONG;

inline LONG CharWidth() { return pm::DialogUnitsToPixelsX(4); }
inline LONG LineHeight() { return pm::DialogUnitsToPixelsY(8); }
// Room for the circle or box of a radio button or check box, left of its label.
inline LONG IndicatorWidth() { return LineHeight() + 4; }

// The text as shown: a "~" marks the next character as the mnemonic and is not drawn.
inline std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '~') out += c;
  }
  return out;
}

// The lines of `text` broken at spaces to fit `width` pixels. A word wider than a line stands on a
// line of its own, wider than `width`.
inline std::vector<std::string> WrapWords(const std::string& text, LONG width) {
  size_t perLine = static_cast<size_t>(std::max<LONG>(1, width / CharWidth()));
  std::vector<std::string> lines;
  std::string line, word;
  auto addWord = [&] {
    if (word.empty()) return;
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= perLine) {
      line += " " + word;
    } else {
      lines.push_back(line);
      line = word;
    }
    word.clear();
  };
  for (char c : Shown(text)) {
    if (c == ' ' || c == '\n') {
      addWord();
    } else {
      word += c;
    }
  }
  addWord();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct Rect {
  LONG x = 0, y = 0, cx = 0, cy = 0;
  LONG right() const { return x + cx; }
  LONG top() const { return y + cy; }
  bool Overlaps(const Rect& o) const {
    return x < o.right() && o.x < right() && y < o.top() && o.y < top();
  }
  bool Contains(const Rect& o) const {
    return o.x >= x && o.right() <= right() && o.y >= y && o.top() <= top();
  }
};

inline Rect RectOf(HWND hwnd) {
  pm::SWP swp;
  if (!pm::WinQueryWindowPos(hwnd, &swp)) return {};
  return {swp.x, swp.y, swp.cx, swp.cy};
}

inline std::string Describe(ULONG id) { return "control " + std::to_string(id); }

// Whether `text` in a control of this class, style and size would be clipped; empty when it fits,
// else what does not fit.
inline std::string TextProblem(const std::string& className, ULONG style, const std::string& text,
                               LONG cx, LONG cy) {
  const std::string shown = Shown(text);
  if (shown.empty()) return "";
  const LONG width = static_cast<LONG>(shown.size()) * CharWidth();
  auto tooWide = [&](LONG room) {
    return "\"" + shown + "\" needs " + std::to_string(width) + " pixels, has " +
           std::to_string(room);
  };
  auto wrapped = [&](LONG room) -> std::string {
    std::vector<std::string> lines = WrapWords(shown, room);
    for (const std::string& line : lines) {
      if (static_cast<LONG>(line.size()) * CharWidth() > room)
        return "\"" + shown + "\" has a word wider than " + std::to_string(room) + " pixels";
    }
    LONG need = static_cast<LONG>(lines.size()) * LineHeight();
    if (need > cy) {
      return "\"" + shown + "\" needs " + std::to_string(lines.size()) + " lines (" +
             std::to_string(need) + " pixels), has " + std::to_string(cy);
    }
    return "";
  };
  if (className == pm::WC_STATIC) {
    ULONG kind = style & pm::SS_PRIMARYSTYLES;
    if (kind == pm::SS_GROUPBOX) {
      // The label sits on the frame's top edge, a cell in from either corner.
      return width + 2 * CharWidth() > cx ? tooWide(cx - 2 * CharWidth()) : "";
    }
    if (kind != pm::SS_TEXT) return "";
    if (style & pm::DT_WORDBREAK) return wrapped(cx);
    if (width > cx) return tooWide(cx);
    return LineHeight() > cy ? "\"" + shown + "\" is higher than its control" : "";
  }
  if (className == pm::WC_BUTTON) {
    ULONG kind = style & pm::BS_PRIMARYSTYLES;
    if (kind == pm::BS_PUSHBUTTON) {
      // Half a cell of room on either side of the label.
      if (width + CharWidth() > cx) return tooWide(cx - CharWidth());
      return LineHeight() > cy ? "\"" + shown + "\" is higher than its button" : "";
    }
    // A radio button or check box as high as two lines or more wraps its label.
    LONG room = cx - IndicatorWidth();
    if (cy >= 2 * LineHeight()) return wrapped(room);
    if (width > room) return tooWide(room);
    return LineHeight() > cy ? "\"" + shown + "\" is higher than its button" : "";
  }
  if (className == pm::WC_ENTRYFIELD || className == pm::WC_COMBOBOX) {
    if (LineHeight() > cy) return "its line is higher than the control";
    return width + CharWidth() > cx ? tooWide(cx - CharWidth()) : "";
  }
  return "";
}

// The page's own controls and frame controls: every child of the page but the frame's title bar and
// system menu.
inline std::vector<HWND> PageControls(HWND page) {
  std::vector<HWND> out;
  for (HWND c : pm::ChildWindows(page)) {
    pm::WindowInfo info;
    if (!pm::QueryWindowInfo(c, &info) || info.id == pm::FID_TITLEBAR || info.id == pm::FID_SYSMENU)
      continue;
    out.push_back(c);
  }
  return out;
}

// The area of the page inside its border and below its title bar, in the page's coordinates.
inline Rect Inside(HWND page) {
  Rect frame = RectOf(page);
  LONG border = pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXDLGFRAME);
  LONG top = frame.cy - border;
  if (HWND bar = pm::WinWindowFromID(page, pm::FID_TITLEBAR)) top = RectOf(bar).y;
  return {border, border, frame.cx - 2 * border, top - border};
}

// What lies outside the page.
inline std::vector<std::string> OutsideProblems(HWND page) {
  std::vector<std::string> problems;
  Rect inside = Inside(page);
  for (HWND c : PageControls(page)) {
    Rect r = RectOf(c);
    if (!inside.Contains(r)) {
      problems.push_back(Describe(pm::WinQueryWindowUShortId(c)) + " at " + std::to_string(r.x) +
                         "," + std::to_string(r.y) + " size " + std::to_string(r.cx) + "x" +
                         std::to_string(r.cy) + " is not inside the page");
    }
  }
  return problems;
}

// Whose text would be clipped. `exempt` lists controls whose size and text are both given.
inline std::vector<std::string> TextProblems(HWND page, const std::vector<ULONG>& exempt = {}) {
  std::vector<std::string> problems;
  for (HWND c : PageControls(page)) {
    pm::WindowInfo info;
    if (!pm::QueryWindowInfo(c, &info)) continue;
    if (std::find(exempt.begin(), exempt.end(), info.id) != exempt.end()) continue;
    std::string p = TextProblem(info.className, info.style, info.text, info.cx, info.cy);
    if (!p.empty()) problems.push_back(Describe(info.id) + ": " + p);
  }
  return problems;
}

// Controls on top of each other. A group box may hold controls; the picture counts as the bitmap it
// shows, drawn from its control's top left corner.
inline std::vector<std::string> OverlapProblems(HWND page, LONG pictureWidth, LONG pictureHeight) {
  struct Item {
    ULONG id;
    Rect r;
    bool groupBox;
  };
  std::vector<Item> items;
  for (HWND c : PageControls(page)) {
    pm::WindowInfo info;
    if (!pm::QueryWindowInfo(c, &info)) continue;
    Rect r{info.x, info.y, info.cx, info.cy};
    bool groupBox =
        info.className == pm::WC_STATIC && (info.style & pm::SS_PRIMARYSTYLES) == pm::SS_GROUPBOX;
    if (info.className == pm::WC_STATIC && (info.style & pm::SS_PRIMARYSTYLES) == pm::SS_BITMAP) {
      r = {info.x, info.y + info.cy - pictureHeight, pictureWidth, pictureHeight};
    }
    items.push_back({info.id, r, groupBox});
  }
  std::vector<std::string> problems;
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const Item& a = items[i];
      const Item& b = items[j];
      if (!a.r.Overlaps(b.r)) continue;
      if ((a.groupBox && a.r.Contains(b.r)) || (b.groupBox && b.r.Contains(a.r))) continue;
      problems.push_back(Describe(a.id) + " and " + Describe(b.id) + " overlap");
    }
  }
  return problems;
}

}  // namespace quarix::page_check

#endif  // QUARIX_TESTING_PAGE_CHECK_H_
