#include "display/x11/x11_display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "display/x11/draw.h"
#include "display/x11/top_window.h"
#include "pm/pm.h"

namespace quarix_display::x11 {
namespace {

using namespace std::chrono_literals;

// How long an action may keep the input queue before the rest goes on without it.
constexpr auto kStall = 300ms;
constexpr double kTickSeconds = 0.2;

X11Display* gDisplay = nullptr;

// The windows below parent in creation order, depth first, placed in their top-level window (origin
// top left).
void ReadTree(pm::HWND parent, const Node& parentNode, std::vector<Node>* out) {
  for (pm::HWND child : pm::ChildWindows(parent)) {
    Node node;
    if (!pm::QueryWindowInfo(child, &node.info)) continue;
    pm::QueryControlView(child, &node.view);
    node.kind = KindOf(node.info.className, node.info.style);
    node.x = parentNode.x + node.info.x;
    node.y = parentNode.y + parentNode.h - (node.info.y + node.info.cy);
    node.w = std::max<int>(0, node.info.cx);
    node.h = std::max<int>(0, node.info.cy);
    node.visible = parentNode.visible && node.info.visible;
    node.font = node.info.font.empty() ? parentNode.font : ParseFontName(node.info.font);
    out->push_back(node);
    ReadTree(child, out->back(), out);
  }
}

}  // namespace

X11Display* X11Display::Start(const char* name, std::string* error) {
  std::mutex mu;
  std::condition_variable cv;
  int state = 0;  // 0 starting, 1 ready, 2 failed
  std::string reason;
  auto* display = new X11Display;
  std::string displayName = name ? name : (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
  std::thread thread([&, display, displayName] {
    Fl::lock();  // makes Fl::awake work from other threads
    ::Display* x = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (x == nullptr) {
      std::lock_guard<std::mutex> lock(mu);
      reason = "cannot open the X display \"" + displayName + "\"";
      state = 2;
      cv.notify_all();
      return;
    }
    fl_open_display(x);
    Fl::visual(FL_RGB);
    Fl::background(0xCC, 0xCC, 0xCC);
    Fl::background2(0xFF, 0xFF, 0xFF);
    Fl::foreground(0, 0, 0);
    SetUpFonts();
    int charWidth = 0, lineHeight = 0;
    MeasureDialogFont(&charWidth, &lineHeight);
    // Dialog units become pixels through this font, and the screen is the X server's; both before
    // the program creates its first window.
    pm::SetDialogFontMetrics(charWidth, lineHeight);
    int screen = DefaultScreen(x);
    display->screenHeight_ = DisplayHeight(x, screen);
    pm::SetScreenSize(DisplayWidth(x, screen), display->screenHeight_);
    display->input_ = new InputQueue(kStall, [display] { display->RequestSync(); });
    {
      std::lock_guard<std::mutex> lock(mu);
      state = 1;
      cv.notify_all();
    }
    display->Run(displayName);
  });
  std::unique_lock<std::mutex> lock(mu);
  cv.wait(lock, [&] { return state != 0; });
  if (state == 2) {
    lock.unlock();
    thread.join();
    *error = reason;
    delete display;
    return nullptr;
  }
  thread.detach();
  gDisplay = display;
  pm::AddObserver(display);
  // At the program's end the display thread closes its windows before the libraries' own clean-up
  // runs.
  std::atexit([] { gDisplay->Stop(); });
  display->RequestSync();
  return display;
}

void X11Display::Run(std::string) {
  Fl::add_timeout(kTickSeconds, Tick, this);
  while (!stop_) Fl::wait(1.0);
  for (auto& [hwnd, window] : windows_) window->hide();
  XFlush(fl_display);
  stop_ = false;  // tells Stop that the thread has finished with FLTK
  Fl::unlock();
}

void X11Display::Stop() {
  stop_ = true;
  Fl::awake();
  // A display thread stuck in X (the server went away) must not hold up the end.
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (stop_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
}

void X11Display::OnEvent(const pm::Event&) { RequestSync(); }

void X11Display::RequestSync() {
  if (!syncRequested_.exchange(true)) {
    // A full wake-up ring is harmless: the timer looks again soon.
    if (Fl::awake(SyncCallback, this) != 0) syncRequested_ = false;
  }
}

void X11Display::SyncCallback(void* self) {
  auto* display = static_cast<X11Display*>(self);
  display->syncRequested_ = false;
  display->Sync();
}

void X11Display::Tick(void* self) {
  auto* display = static_cast<X11Display*>(self);
  display->input_->CheckStall();
  display->Sync();
  Fl::repeat_timeout(kTickSeconds, Tick, self);
}

void X11Display::EndPopup() {
  --popups_;
  RequestSync();
}

void X11Display::Sync() {
  if (popups_ > 0 || stop_) return;
  std::vector<pm::HWND> tops = pm::VisibleTopLevelWindows();
  pm::HWND layerFocus = pm::WinQueryFocus(pm::HWND_DESKTOP);
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (std::find(tops.begin(), tops.end(), it->first) == tops.end()) {
      it->second->hide();
      Fl::delete_widget(it->second);
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  // Bottom first, so that a new window is mapped above the ones below it.
  for (size_t i = tops.size(); i-- > 0;) {
    Node frame;
    if (!pm::QueryWindowInfo(tops[i], &frame.info)) continue;
    pm::QueryControlView(tops[i], &frame.view);
    frame.x = frame.info.x;
    frame.y = screenHeight_ - (frame.info.y + frame.info.cy);
    frame.w = std::max<int>(1, frame.info.cx);
    frame.h = std::max<int>(1, frame.info.cy);
    frame.font = ParseFontName(frame.info.font);
    Node origin = frame;
    origin.x = origin.y = 0;
    std::vector<Node> tree;
    ReadTree(tops[i], origin, &tree);
    TopWindow*& window = windows_[tops[i]];
    if (window == nullptr) window = new TopWindow(this, frame);
    window->Update(frame, tree, i == 0, layerFocus);
  }
}

uint64_t X11Display::Focus(pm::HWND hwnd) {
  return input_->Post([hwnd] { pm::WinSetFocus(pm::HWND_DESKTOP, hwnd); });
}

uint64_t X11Display::Press(pm::HWND button) {
  // Posted, not sent: a button whose owner opens a modal dialog in answer must not hold up the
  // input for that dialog.
  return input_->Post([button] {
    pm::WinSetFocus(pm::HWND_DESKTOP, button);
    pm::WinPostMsg(button, pm::BM_CLICK, 0, 0);
  });
}

uint64_t X11Display::Key(pm::HWND target, pm::USHORT vk) {
  return input_->Post([target, vk] {
    pm::WinPostMsg(target, pm::WM_CHAR, pm::MPFROMSHORT(pm::KC_VIRTUALKEY),
                   pm::MPFROM2SHORT(0, vk));
  });
}

uint64_t X11Display::SetText(pm::HWND hwnd, std::string text) {
  return input_->Post([hwnd, text = std::move(text)] { pm::WinSetWindowText(hwnd, text.c_str()); });
}

uint64_t X11Display::SelectItem(pm::HWND combo, pm::LONG index) {
  return input_->Post([combo, index] {
    pm::WinPostMsg(combo, pm::LM_SELECTITEM, pm::MPFROMSHORT(static_cast<pm::USHORT>(index)),
                   pm::MPFROMSHORT(pm::TRUE));
  });
}

uint64_t X11Display::CursorRecord(pm::HWND container, pm::PRECORDCORE record, bool enter) {
  return input_->Post([container, record, enter] {
    // The container checks that the record is still one of its own.
    pm::WinPostMsg(container, pm::CM_SETRECORDEMPHASIS, pm::MPFROMP(record),
                   pm::MPFROM2SHORT(pm::TRUE, pm::CRA_CURSORED | pm::CRA_SELECTED));
    if (enter) {
      pm::WinPostMsg(container, pm::WM_CHAR, pm::MPFROMSHORT(pm::KC_VIRTUALKEY),
                     pm::MPFROM2SHORT(0, pm::VK_ENTER));
    }
  });
}

uint64_t X11Display::SetSliderArm(pm::HWND slider, pm::LONG pixels) {
  return input_->Post([slider, pixels] {
    pm::WinPostMsg(slider, pm::SLM_SETSLIDERINFO,
                   pm::MPFROM2SHORT(pm::SMA_SLIDERARMPOSITION, pm::SMA_RANGEVALUE),
                   pm::MPFROMSHORT(static_cast<pm::USHORT>(pixels)));
  });
}

uint64_t X11Display::Close(pm::HWND frame) {
  return input_->Post([frame] { pm::WinPostMsg(frame, pm::WM_CLOSE, 0, 0); });
}

uint64_t X11Display::Place(pm::HWND frame, pm::LONG x, pm::LONG y, pm::LONG cx, pm::LONG cy,
                           pm::ULONG flags) {
  return input_->Post([=] { pm::WinSetWindowPos(frame, pm::HWND_TOP, x, y, cx, cy, flags); });
}

}  // namespace quarix_display::x11
