// The demo installer's wizard in real windows on the x11 display, driven as a user drives it:
// xdotool types into the windows it finds by their title, and reads them back from the screen.
//
// Every page, message box and the overwrite prompt is an X window of its own titled with the
// product's caption. Which one is up, and which control has the keyboard focus, the test reads from
// the installer's transcript (QUARIX_TRANSCRIPT), so it presses Tab until the control it wants has
// the focus and never depends on timing.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/programs.h"
#include "tests/x11/x_tools.h"

namespace x11_tests {
namespace {

using namespace std::chrono_literals;
using quarix::testing::BuildDir;
using quarix::testing::HostFileExists;
using quarix::testing::MachineFile;
using quarix::testing::MakeMachine;
using quarix::testing::ReadHostFile;
using quarix::testing::SetMachineKey;
using quarix::testing::SourceDir;
using quarix::testing::TempDir;
using quarix::testing::WriteHostFile;

constexpr char kCaption[] = "Installing Marowin VORN Graphics";
constexpr uint32_t kRibbon = 0x000080;  // the progress ribbon's colour in the x11 display

// The installer running in the background, with stdout and stderr in files of their own; killed
// when the test ends before it has.
class Installer {
 public:
  Installer(const std::string& dir, const std::map<std::string, std::string>& env)
      : out_(dir + "/installer.out"), err_(dir + "/installer.err") {
    quarix::testing::ChildEnvironment environment(env);
    std::string exe = BuildDir() + "/demo/vorn-setup.exe";
    char* argv[] = {exe.data(), nullptr};
    int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    pid_ = fork();
    if (pid_ == 0) {
      // Only calls that are safe after fork() in a program with threads.
      if (out < 0 || err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(127);
      execve(exe.c_str(), argv, environment.envp());
      _exit(127);
    }
    for (int fd : {out, err, in}) {
      if (fd >= 0) close(fd);
    }
    EXPECT_GT(pid_, 0) << "fork failed";
  }
  ~Installer() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code once the installer has ended (at most 30 seconds), else -1.
  int Wait() {
    if (pid_ <= 0) return -1;
    WaitUntil(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
          ended_ = true;
          code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        30s);
    return ended_ ? code_ : -1;
  }
  std::string Output() const { return HostFileExists(out_) ? ReadHostFile(out_) : ""; }
  std::string Errors() const { return HostFileExists(err_) ? ReadHostFile(err_) : ""; }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int code_ = -1;
};

class WizardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip = SkipReason();
    if (!skip.empty()) GTEST_SKIP() << skip;
    if (FindTool("import").empty()) GTEST_SKIP() << "ImageMagick's import is not installed";
    machine_ = MakeMachine(dir_.path + "/machine", {"--drives", "CD"});
    // A display adapter the demo's driver table supports, and no FTP library: welcome, licence,
    // type, ready, progress, finish.
    WriteHostFile(machine_ + "/pci.txt",
                  "00:02.0 01015a3e 02000007 03000001 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    SetMachineKey(machine_, "oemhlp", "pci.txt");
    SetMachineKey(machine_, "ftpapi", "no");
    SetMachineKey(machine_, "free.C", "500");
    transcript_ = dir_.path + "/transcript.txt";
  }

  void Start() {
    installer_ = std::make_unique<Installer>(
        dir_.path, std::map<std::string, std::string>{{"QUARIX_MACHINE", machine_},
                                                      {"QUARIX_DISPLAY", "x11"},
                                                      {"DISPLAY", TestDisplay()},
                                                      {"QUARIX_TRANSCRIPT", transcript_},
                                                      {"QUARIX_CMD", BuildDir() + "/quarix-cmd"}});
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    if (!HostFileExists(transcript_)) return lines;
    std::istringstream in(ReadHostFile(transcript_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Transcript() { return HostFileExists(transcript_) ? ReadHostFile(transcript_) : ""; }
  // The number of the first transcript line after line `from` (counted from 1) that starts with
  // `prefix`; waits up to ten seconds, and fails the test without it.
  size_t WaitLine(const std::string& prefix, size_t from) {
    size_t found = 0;
    WaitUntil([&] {
      std::vector<std::string> lines = Lines();
      for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) {
          found = i + 1;
          return true;
        }
      }
      return false;
    });
    if (found == 0) {
      ADD_FAILURE() << "no \"" << prefix << "\" after line " << from << " in\n" << Transcript();
      throw std::runtime_error("the wizard did not get there");
    }
    return found;
  }
  std::string LastFocus() {
    std::vector<std::string> lines = Lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (it->rfind("focus ", 0) == 0) return it->substr(6);
    }
    return "";
  }

  // The visible window of this kind ("dialog-330", "message-box"): waits for it and for the caption
  // as its title (a page is laid out, and so shown, before the wizard gives it the caption), and
  // gives it the keyboard.
  std::string Window(const std::string& kind) {
    std::vector<std::string> ids;
    WaitUntil([&] {
      ids = XWindowsOfKind(kind);
      return ids.size() == 1;
    });
    if (ids.size() != 1) {
      ADD_FAILURE() << ids.size() << " windows " << kind << " in\n" << Transcript();
      throw std::runtime_error("no window");
    }
    std::string title;
    EXPECT_TRUE(WaitUntil([&] { return (title = WindowTitle(ids[0])) == kCaption; }))
        << kind << " has the title \"" << title << "\"";
    RunResult focus = Xdotool({"windowfocus", "--sync", ids[0]});
    EXPECT_EQ(focus.exitCode, 0) << focus.err;
    return ids[0];
  }
  // Waits for dialog `id` after transcript line `from`, its window, and the first focus the display
  // gives it.
  std::string Page(int id, size_t from) {
    size_t at = WaitLine("dialog " + std::to_string(id) + " [", from);
    std::string window = Window("dialog-" + std::to_string(id));
    WaitLine("focus ", at);
    return window;
  }
  // Presses `key` until control `id` has the focus.
  void FocusOn(int id, const std::string& key = "Tab") {
    for (int i = 0; i < 12 && LastFocus() != std::to_string(id); ++i) {
      size_t n = Lines().size();
      RunResult r = Xdotool({"key", "--clearmodifiers", key});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      WaitLine("focus ", n);
    }
    ASSERT_EQ(LastFocus(), std::to_string(id)) << key << " does not reach " << id;
  }
  // Space on control `id`, once Tab has brought the focus there.
  void Press(int id) {
    FocusOn(id);
    RunResult r = Xdotool({"key", "--clearmodifiers", "space"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // The last arm position of the progress slider before transcript line `line`.
  long ArmBefore(size_t line) {
    std::vector<std::string> lines = Lines();
    long arm = -1;
    for (size_t i = 0; i + 1 < line && i < lines.size(); ++i) {
      if (lines[i].rfind("arm 369 ", 0) == 0) arm = std::stol(lines[i].substr(8));
    }
    return arm;
  }
  // The longest run of ribbon-coloured pixels in a row of the page's window, leaving out whatever
  // lies inside window `over` (the prompt on top of it).
  int RibbonLength(const std::string& page, const std::string& over) {
    Image image;
    std::string error;
    Geometry p, o;
    if (!GrabWindow(page, &image, &error) || !WindowGeometry(page, &p) ||
        !WindowGeometry(over, &o)) {
      ADD_FAILURE() << error;
      return -1;
    }
    int longest = 0;
    for (int y = 0; y < image.height; ++y) {
      int run = 0;
      for (int x = 0; x < image.width; ++x) {
        int sx = p.x + x, sy = p.y + y;
        bool covered = sx >= o.x && sx < o.x + o.width && sy >= o.y && sy < o.y + o.height;
        run = !covered && image.At(x, y) == kRibbon ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    return longest;
  }

  TempDir dir_;
  std::string machine_, transcript_;
  std::unique_ptr<Installer> installer_;
};

// A file on the machine with this content, newer than the package's copy.
void PlaceNewerFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteHostFile(path, content);
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(24 * 365));
}

// Given the demo installer in wizard mode on an X server, the wizard should open centred with the
// caption as its title; the keyboard presses Next, answers the message of a licence not accepted,
// checks the licence box and starts the installation; the ribbon moves across the progress page as
// the files come (read from the screen at two overwrite prompts, answered No with its mnemonic and
// Yes with Enter); Finish ends the process with 0, and the machine holds the installation.
TEST_F(WizardX11Test, InstallsTheDemoWithTheKeyboard) {
  // The second and the eleventh of the main package's 15 entries wait, newer, on the machine.
  const std::string uninstaller = MachineFile(machine_, "C:\\VORN\\UNINSTAL.EXE");
  const std::string options = MachineFile(machine_, "C:\\VORN\\vxoption.exe");
  PlaceNewerFile(uninstaller, "mine\r\n");
  PlaceNewerFile(options, "mine too\r\n");
  Start();

  std::string welcome = Page(330, 0);
  Geometry screen, page;
  RunResult size = Xdotool({"getdisplaygeometry"});
  std::istringstream(size.out) >> screen.width >> screen.height;
  ASSERT_TRUE(WindowGeometry(welcome, &page));
  // Centred as the layer centres it: its halves truncated, the layer counting y from the bottom.
  EXPECT_EQ(page.x, (screen.width - page.width) / 2);
  EXPECT_EQ(screen.height - (page.y + page.height), (screen.height - page.height) / 2);
  size_t n = Lines().size();
  Press(371);

  std::string licence = Page(331, n);
  n = Lines().size();
  Press(371);  // without the licence accepted: a message, and the page stays
  size_t box = WaitLine("msgbox [" + std::string(kCaption) + "]", n);
  Window("message-box");
  WaitLine("focus ", box);
  ASSERT_EQ(Xdotool({"key", "--clearmodifiers", "Return"}).exitCode, 0);
  size_t closed = WaitLine("msgbox-result 1", box);
  // The licence page has the keyboard again, and the display its focus back in it.
  ASSERT_EQ(Xdotool({"windowfocus", "--sync", licence}).exitCode, 0);
  WaitLine("focus ", closed);
  Press(361);
  n = Lines().size();
  Press(371);

  Page(336, n);
  n = Lines().size();
  Press(371);  // Express
  Page(339, n);
  n = Lines().size();
  Press(371);  // Start Install

  // The first prompt may come before the progress page has its focus.
  WaitLine("dialog 340 [", n);
  std::string progress = Window("dialog-340");
  size_t first = WaitLine("dialog 269 [", n);
  std::string prompt = Page(269, n);
  EXPECT_NE(Transcript().find("text 270 File \"C:\\VORN\\UNINSTAL.EXE\" has a newer modification "
                              "time. Overwrite?"),
            std::string::npos);
  // The ribbon reaches the arm, which covers its last few pixels.
  auto ribbonAt = [&](long arm, int* length) {
    bool drawn = WaitUntil([&] {
      *length = RibbonLength(progress, prompt);
      return *length > arm - 8 && *length <= arm;
    });
    EXPECT_TRUE(drawn) << *length << " pixels of ribbon at arm " << arm;
  };
  long arm1 = ArmBefore(first);
  ASSERT_GT(arm1, 8);
  int ribbon1 = 0;
  ribbonAt(arm1, &ribbon1);
  size_t answered = Lines().size();
  PressKeys(prompt, {"n"});
  WaitLine("dismiss 269", answered);

  size_t second = WaitLine("dialog 269 [", answered);
  prompt = Page(269, answered);
  long arm2 = ArmBefore(second);
  ASSERT_GT(arm2, arm1);
  int ribbon2 = 0;
  ribbonAt(arm2, &ribbon2);
  EXPECT_EQ(ribbon2 - ribbon1, arm2 - arm1) << "the ribbon grew by another length than the arm";
  answered = Lines().size();
  PressKeys(prompt, {"Return"});  // Yes, the default button
  WaitLine("dismiss 269", answered);

  Page(341, answered);
  n = Lines().size();
  Press(371);  // Finish, neither reboot choice made
  EXPECT_EQ(installer_->Wait(), 0) << installer_->Errors();
  EXPECT_EQ(installer_->Output(), "");
  // Standard error may hold a sanitizer's summary of suppressed leaks, never a message of ours.
  EXPECT_EQ(installer_->Errors().find("quarix"), std::string::npos) << installer_->Errors();

  // The slider moved forward once per entry, only on the progress page.
  std::vector<long> arms;
  for (const std::string& line : Lines()) {
    if (line.rfind("arm 369 ", 0) == 0) arms.push_back(std::stol(line.substr(8)));
  }
  EXPECT_EQ(arms.size(), 15u);
  EXPECT_TRUE(std::is_sorted(arms.begin(), arms.end()) &&
              std::adjacent_find(arms.begin(), arms.end()) == arms.end());
  // The message came once, for the first press of Next on the licence page.
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.find("msgbox ["), transcript.rfind("msgbox [")) << transcript;

  // The installation: No kept the newer file, Yes replaced it, the rest came as packed.
  EXPECT_EQ(ReadHostFile(uninstaller), "mine\r\n");
  EXPECT_EQ(ReadHostFile(options),
            ReadHostFile(SourceDir() + "/demo/vorn/main/USERDIR/vxoption.exe"));
  EXPECT_EQ(ReadHostFile(MachineFile(machine_, "C:\\OS2\\DRIVERS\\VORN\\GRAPHICS.BPD")),
            ReadHostFile(SourceDir() + "/demo/vorn/main/os2/drivers/vorn/graphics.bpd"));
  const std::string log = ReadHostFile(MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG"));
  EXPECT_NE(log.find("[Marowin VORN Graphics]"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 7), "<End>\r\n") << log;
  EXPECT_NE(
      ReadHostFile(MachineFile(machine_, "C:\\CONFIG.SYS")).find("DEVICE=C:\\OS2\\QEBHELP.SYS /Q"),
      std::string::npos);
  EXPECT_FALSE(HostFileExists(machine_ + "/reboot.log"));
}

// Given a machine without a PCI display adapter, the wizard's message box should say so over the
// welcome page; Enter answers it, and Exit Installation, pressed from the keyboard, ends the
// wizard with 0 and installs nothing.
TEST_F(WizardX11Test, MessageBoxThenExitFromTheKeyboard) {
  SetMachineKey(machine_, "oemhlp", "none");
  Start();
  size_t box = WaitLine("msgbox [" + std::string(kCaption) + "] No PCI display device", 0);
  std::string window = Window("message-box");
  WaitLine("focus ", box);
  PressKeys(window, {"Return"});
  WaitLine("msgbox-result 1", box);
  Page(330, box);
  Press(258);
  EXPECT_EQ(installer_->Wait(), 0) << installer_->Errors();
  EXPECT_FALSE(HostFileExists(MachineFile(machine_, "C:\\OS2\\INSTALL\\QUARIX.LOG")));
  EXPECT_FALSE(HostFileExists(MachineFile(machine_, "C:\\VORN")));
}

}  // namespace
}  // namespace x11_tests
