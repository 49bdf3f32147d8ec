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

// How long the program's end waits for a display thread that does not finish: one stuck in a call
// to an X server that no longer answers.
constexpr auto kExitGrace = 2s;
// FLTK's own "no time-out": the loop sleeps until an X event or an Fl::awake.
constexpr double kForever = 1e20;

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
  display->thread_ = std::thread([&, display, displayName] {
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
    {
      std::lock_guard<std::mutex> lock(mu);
      state = 1;
      cv.notify_all();
    }
    display->Run();
  });
  std::unique_lock<std::mutex> lock(mu);
  cv.wait(lock, [&] { return state != 0; });
  if (state == 2) {
    lock.unlock();
    display->thread_.join();
    *error = reason;
    delete display;
    return nullptr;
  }
  gDisplay = display;
  pm::AddObserver(display);
  // At the program's end the display thread closes its windows before the libraries' own clean-up
  // runs.
  std::atexit([] { gDisplay->Stop(); });
  display->RequestSync();
  return display;
}

void X11Display::Run() {
  while (!stop_) {
    if (syncRequested_.exchange(false)) Sync();
    Fl::wait(kForever);
  }
  for (auto& [hwnd, window] : windows_) window->hide();
  XFlush(fl_display);
  Fl::unlock();
  std::lock_guard<std::mutex> lock(mu_);
  finished_ = true;
  finishedCv_.notify_all();
}

void X11Display::Stop() {
  // The display thread itself ends the process when its X server goes away: nothing to wait for.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  stop_ = true;
  Fl::awake();
  std::unique_lock<std::mutex> lock(mu_);
  if (finishedCv_.wait_for(lock, kExitGrace, [&] { return finished_; })) {
    lock.unlock();
    thread_.join();
  }
}

void X11Display::OnEvent(const pm::Event&) { RequestSync(); }

void X11Display::RequestSync() {
  // One wake-up per request that finds none pending; the loop takes the request before it looks.
  if (!syncRequested_.exchange(true)) Fl::awake();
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

uint64_t X11Display::Focus(pm::HWND hwnd) { return pm::PostFocus(hwnd); }

uint64_t X11Display::Press(pm::HWND button) {
  // A click takes the focus first. Queued, never waited for: a button whose owner opens a modal
  // dialog in answer must not hold up the input for that dialog.
  pm::PostFocus(button);
  return pm::PostClick(button);
}

uint64_t X11Display::Key(pm::HWND target, pm::USHORT vk) { return pm::PostKey(target, vk); }

uint64_t X11Display::SetText(pm::HWND hwnd, std::string text) {
  return pm::PostText(hwnd, std::move(text));
}

uint64_t X11Display::SelectItem(pm::HWND combo, pm::LONG index) {
  return pm::PostSelectItem(combo, index);
}

uint64_t X11Display::CursorRecord(pm::HWND container, pm::PRECORDCORE record, bool enter) {
  // The container checks that the record is still one of its own.
  uint64_t id = pm::PostPickRecord(container, record);
  return enter ? pm::PostKey(container, pm::VK_ENTER) : id;
}

uint64_t X11Display::SetSliderArm(pm::HWND slider, pm::LONG pixels) {
  return pm::PostSliderArm(slider, pixels);
}

uint64_t X11Display::Close(pm::HWND frame) { return pm::PostClose(frame); }

uint64_t X11Display::Place(pm::HWND frame, pm::LONG x, pm::LONG y, pm::LONG cx, pm::LONG cy,
                           pm::ULONG flags) {
  return pm::PostPlace(frame, x, y, cx, cy, flags);
}

}  // namespace quarix_display::x11
