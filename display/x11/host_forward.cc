// The layer's functions inside the module: each forwards to the program's own layer through the
// table the program handed over at attach time, so the module's code calls pm:: as the rest of the
// project does. Only the module (quarix-x11.so) is built with this file; its symbols stay hidden in
// it.
#include "display/x11/host_forward.h"

#include <utility>

namespace quarix_display::x11 {
namespace {
const Host* gHost = nullptr;
}  // namespace

void SetHost(const Host* host) { gHost = host; }

}  // namespace quarix_display::x11

namespace pm {

using quarix_display::x11::gHost;

void AddObserver(Observer* observer) { gHost->AddObserver(observer); }
bool QueryWindowInfo(HWND hwnd, WindowInfo* info) { return gHost->QueryWindowInfo(hwnd, info); }
std::vector<HWND> ChildWindows(HWND parent) { return gHost->ChildWindows(parent); }
std::vector<HWND> VisibleTopLevelWindows() { return gHost->VisibleTopLevelWindows(); }
bool QueryControlView(HWND hwnd, ControlView* view) { return gHost->QueryControlView(hwnd, view); }
void SetDialogFontMetrics(LONG averageCharWidth, LONG charHeight) {
  gHost->SetDialogFontMetrics(averageCharWidth, charHeight);
}
void SetScreenSize(LONG cx, LONG cy) { gHost->SetScreenSize(cx, cy); }
InputId PostInput(HWND hwnd, Input input) { return gHost->PostInput(hwnd, std::move(input)); }
bool InputDone(InputId id) { return gHost->InputDone(id); }
HWND WinQueryFocus(HWND desktop) { return gHost->WinQueryFocus(desktop); }
LONG WinQuerySysValue(HWND desktop, LONG index) { return gHost->WinQuerySysValue(desktop, index); }
const BitmapResource* FindBitmap(HMODULE module, ULONG id) { return gHost->FindBitmap(module, id); }
const PointerResource* PointerFromHandle(HPOINTER pointer) {
  return gHost->PointerFromHandle(pointer);
}

}  // namespace pm
