// Drawing for the x11 display, on the display thread only: the dialog font, the colours and 3-D
// borders of the controls, text with mnemonics and word wrap, and the images of bitmap and pointer
// resources.
#ifndef QUARIX_DISPLAY_X11_DRAW_H_
#define QUARIX_DISPLAY_X11_DRAW_H_

#include <FL/Enumerations.H>

#include <string>

#include "display/x11/text.h"
#include "pm/pm.h"

class Fl_Image;

namespace quarix_display::x11 {

// Colours of the controls.
inline constexpr Fl_Color kFace = 0xCCCCCC00;    // dialog and button face
inline constexpr Fl_Color kLight = FL_WHITE;     // lit edge of a 3-D border
inline constexpr Fl_Color kShadow = 0x80808000;  // shaded edge
inline constexpr Fl_Color kDark = FL_BLACK;      // outer edge, text
inline constexpr Fl_Color kDisabledText = 0x80808000;
inline constexpr Fl_Color kWindow = FL_WHITE;       // entry fields, lists
inline constexpr Fl_Color kHighlight = 0x00008000;  // selection, active title bar
inline constexpr Fl_Color kHighlightText = FL_WHITE;
inline constexpr Fl_Color kInactiveTitle = 0x9C9C9C00;

// Registers the sans-serif faces with FLTK. Display thread, display open.
void SetUpFonts();
// Makes the font current for fl_draw and fl_width.
void UseFont(const FontSpec& font);
// Pixels of a point size: the layer's fonts are sized for 96 dots an inch.
int PixelSize(int points);
// The dialog font's average character width (over the 52 letters) and line height.
void MeasureDialogFont(int* averageCharWidth, int* lineHeight);

// 3-D borders, one pixel a line, inside the rectangle.
void DrawRaised(int x, int y, int w, int h);
void DrawSunken(int x, int y, int w, int h);

// One line of a label with its mnemonic underlined, the baseline at y.
void DrawLabel(const std::string& label, int x, int baseline);
int LabelWidth(const std::string& label);

// Text in a rectangle as a static text control draws it: lines split at "\n" and (wrap) between
// words, aligned by the DT_* flags.
void DrawTextBlock(const std::string& text, int x, int y, int w, int h, pm::ULONG dtFlags,
                   bool wrap);

// Images of resources, made once and kept: bitmap `id` of the executable at its own size (a bitmap
// control shows it unscaled from its top left corner), and the pointer behind a handle at the size
// asked for (scaled). Null when the resource does not exist.
Fl_Image* BitmapImage(pm::ULONG id);
Fl_Image* PointerImage(pm::HPOINTER pointer, int w, int h);

// The icon of a message box style (MB_ICONQUESTION ... MB_ERROR), 32 pixels square.
void DrawMessageBoxIcon(pm::ULONG style, int x, int y);

}  // namespace quarix_display::x11

#endif  // QUARIX_DISPLAY_X11_DRAW_H_
