// The text viewer on its own thread: its window, its text, the extracted file, its end.
#include "wizard/text_viewer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/install_context.h"
#include "core/install_ui.h"
#include "pm/controls.h"
#include "pm/display.h"
#include "pm/pm.h"
#include "testing/machine.h"
#include "testing/recording_ui.h"
#include "testing/wait.h"
#include "testing/window_system.h"
#include "wizard/window_messages.h"
#include "wizard/worker_thread.h"

namespace quarix {
namespace {

using quarix::testing::WaitFor;

std::atomic<int> g_closedReports{0};
std::atomic<bool> g_viewerOpenAtReport{true};

// The page the viewer reports to.
pm::MRESULT PageProc(pm::HWND hwnd, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == kViewerClosedMessage) {
    // The page keeps the viewer's context in its window words.
    g_viewerOpenAtReport = static_cast<InstallContext*>(pm::WinQueryWindowPtr(hwnd, pm::QWL_USER))
                               ->state.viewerOpen.load();
    ++g_closedReports;
    pm::WinPostMsg(hwnd, pm::WM_QUIT, 0, 0);
    return 0;
  }
  return pm::WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class TextViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = std::make_unique<quarix::testing::ScopedUi>(ctx_, &recorder_);
    g_closedReports = 0;
    g_viewerOpenAtReport = true;
    ASSERT_TRUE(pm::WinRegisterClass(queue_.hab(), "QuarixViewerTestPage", PageProc, 0, 0));
    page_ = pm::WinCreateWindow(pm::HWND_OBJECT, "QuarixViewerTestPage", "", 0, 0, 0, 10, 10,
                                pm::NULLHANDLE, pm::NULLHANDLE, 330, nullptr, nullptr);
    ASSERT_NE(page_, pm::NULLHANDLE);
    pm::WinSetWindowPtr(page_, pm::QWL_USER, &ctx_);
    ctx_.state.wizardWindow = page_;
    ctx_.state.viewerOpen = true;  // as the wizard sets it when it starts the viewer
  }
  void TearDown() override {
    pm::WinDestroyWindow(page_);
    EXPECT_TRUE(WaitForWorkers(std::chrono::seconds(10)));
    ui_.reset();
  }

  // Starts the viewer of readme.txt and waits for its window.
  pm::HWND StartViewer() {
    auto* request = new ViewerRequest{&ctx_, "readme.txt"};
    EXPECT_TRUE(StartWorkerThread(ViewerThread, request));
    return pm::testing::WaitForTop(
        [](const pm::WindowInfo& w) { return !w.isDialog && w.text == "readme.txt"; });
  }
  // Closes the viewer from its title bar and handles the report it sends.
  void CloseViewer(pm::HWND frame) {
    pm::WinPostMsg(frame, pm::WM_CLOSE, 0, 0);
    // The page's thread handles the report in its loop, which the report ends; a watchdog ends it
    // too when no report comes.
    std::atomic<bool> done{false};
    std::thread watchdog([&, hmq = queue_.hmq()] {
      if (!WaitFor([&] { return done.load(); })) pm::WinPostQueueMsg(hmq, pm::WM_QUIT, 0, 0);
    });
    pm::QMSG msg;
    while (pm::WinGetMsg(queue_.hab(), &msg, pm::NULLHANDLE, 0, 0)) {
      pm::WinDispatchMsg(queue_.hab(), &msg);
    }
    done = true;
    watchdog.join();
    EXPECT_EQ(g_closedReports, 1);
  }
  std::string Text(pm::HWND frame) {
    const pm::HWND text = pm::WinWindowFromID(frame, kViewerText);
    std::string buffer(pm::WinQueryWindowTextLength(text) + 1, '\0');
    buffer.resize(
        pm::WinQueryWindowText(text, static_cast<pm::LONG>(buffer.size()), buffer.data()));
    return buffer;
  }

  quarix::testing::ScopedMachine machine_;
  InstallContext ctx_;
  quarix::testing::RecordingUi recorder_;
  std::unique_ptr<quarix::testing::ScopedUi> ui_;
  pm::testing::ThreadQueue queue_;
  pm::HWND page_ = pm::NULLHANDLE;
};

// Given a readme of several import pieces, the viewer should open maximized with the file's name as
// its title, show the whole text in order in a read-only, word-wrapping control, delete the file,
// and report its end to the page once the user closes it.
TEST_F(TextViewerTest, ShowsTheFileAndReportsItsEnd) {
  std::string readme;
  for (int i = 0; readme.size() < 3000; ++i) readme += "line " + std::to_string(i) + "\r\n";
  machine_.Write("C/readme.txt", readme);
  const pm::HWND frame = StartViewer();
  ASSERT_NE(frame, pm::NULLHANDLE);
  pm::WindowInfo info;
  ASSERT_TRUE(pm::QueryWindowInfo(frame, &info));
  EXPECT_TRUE(info.maximized);
  EXPECT_EQ(Text(frame), readme);
  pm::ControlView view;
  ASSERT_TRUE(pm::QueryControlView(pm::WinWindowFromID(frame, kViewerText), &view));
  EXPECT_TRUE(view.readOnly);
  EXPECT_TRUE(view.wordWrap);
  EXPECT_TRUE(WaitFor([&] { return !machine_.Exists("C/readme.txt"); }));
  EXPECT_TRUE(recorder_.messageTexts().empty());

  CloseViewer(frame);
  EXPECT_EQ(g_closedReports, 1);
  EXPECT_FALSE(g_viewerOpenAtReport);  // cleared before the report
}

// Given the viewer resized, its text should still cover exactly the client area.
TEST_F(TextViewerTest, TextCoversTheClientAreaWhenResized) {
  machine_.Write("C/readme.txt", "short");
  const pm::HWND frame = StartViewer();
  ASSERT_NE(frame, pm::NULLHANDLE);
  auto covers = [&] {
    pm::SWP client, text;
    pm::WinQueryWindowPos(pm::WinWindowFromID(frame, pm::FID_CLIENT), &client);
    pm::WinQueryWindowPos(pm::WinWindowFromID(frame, kViewerText), &text);
    return client.x == text.x && client.y == text.y && client.cx == text.cx && client.cy == text.cy;
  };
  EXPECT_TRUE(WaitFor(covers));
  pm::SWP maximized;
  ASSERT_TRUE(pm::WinQueryWindowPos(pm::WinWindowFromID(frame, kViewerText), &maximized));
  // A user restores the window, then makes it smaller.
  pm::testing::UserThread([frame] {
    pm::WinSetWindowPos(frame, pm::NULLHANDLE, 0, 0, 0, 0, pm::SWP_RESTORE);
    pm::WinSetWindowPos(frame, pm::NULLHANDLE, 50, 40, 500, 300, pm::SWP_MOVE | pm::SWP_SIZE);
  });
  pm::SWP text;
  ASSERT_TRUE(pm::WinQueryWindowPos(pm::WinWindowFromID(frame, kViewerText), &text));
  EXPECT_LT(text.cx, maximized.cx);
  EXPECT_LT(text.cy, maximized.cy);
  EXPECT_TRUE(covers());
  CloseViewer(frame);
}

// Given an empty file, and given no file at all, the viewer should open empty without a message.
TEST_F(TextViewerTest, EmptyOrMissingFileGivesAnEmptyViewer) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "empty file" : "no file");
    g_closedReports = 0;
    ctx_.state.viewerOpen = true;
    if (present) machine_.Write("C/readme.txt", "");
    const pm::HWND frame = StartViewer();
    ASSERT_NE(frame, pm::NULLHANDLE);
    EXPECT_EQ(Text(frame), "");
    CloseViewer(frame);
    EXPECT_TRUE(WaitForWorkers(std::chrono::seconds(10)));
  }
  EXPECT_TRUE(recorder_.messageTexts().empty());
}

}  // namespace
}  // namespace quarix
