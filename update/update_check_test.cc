// The update check in this process against a real FTP server on 127.0.0.1: what it reads from the
// information file into the %WEB_...% fields, how it ends (page index, flags, the page's buttons
// and its Next command), its local copy, and its failures (no server, no file, a server that never
// answers, a local copy that cannot be opened).
#include "update/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/install_context.h"
#include "core/product.h"
#include "platform/env.h"
#include "pm/pm.h"
#include "testing/ftp_server.h"
#include "testing/machine.h"
#include "testing/recording_ui.h"
#include "testing/window_system.h"

namespace quarix {
namespace {

using quarix::testing::FtpServer;
using quarix::testing::MachineOptions;
using quarix::testing::ScopedMachine;

constexpr char kFailed[] =
    "Unable to connect to Marowin.  We cannot tell if you have the current version.";

// What the page saw when the check's Next command came.
struct Command {
  pm::USHORT id = 0;
  int32_t pageIndex = 0;
  bool newerVersionFound = false, noUpdateOffered = false, updateCheckRunning = false;
  bool nextEnabled = false, exitEnabled = false;
};
std::vector<Command> gCommands;

pm::MRESULT PageProc(pm::HWND hwnd, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  if (msg == pm::WM_COMMAND) {
    // The page keeps the context of the check in its window words.
    const InstallState& s =
        static_cast<const InstallContext*>(pm::WinQueryWindowPtr(hwnd, pm::QWL_USER))->state;
    gCommands.push_back({pm::SHORT1FROMMP(mp1), s.pageIndex, s.newerVersionFound, s.noUpdateOffered,
                         s.updateCheckRunning,
                         pm::WinIsWindowEnabled(pm::WinWindowFromID(hwnd, 371)) != pm::FALSE,
                         pm::WinIsWindowEnabled(pm::WinWindowFromID(hwnd, 258)) != pm::FALSE});
    return 0;
  }
  return pm::WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The fields the check fills.
struct Fields {
  std::string version, date, location1, location2, location3, location4;
  bool operator==(const Fields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << "version '" << f.version << "' date '" << f.date << "' locations '" << f.location1
             << "' '" << f.location2 << "' '" << f.location3 << "' '" << f.location4 << "'";
}

Fields CurrentFields(const InstallState& s) {
  return {s.webVersion, s.webDate, s.webLocation1, s.webLocation2, s.webLocation3, s.webLocation4};
}

void SetFields(InstallState& s, const Fields& f) {
  s.webVersion = f.version;
  s.webDate = f.date;
  s.webLocation1 = f.location1;
  s.webLocation2 = f.location2;
  s.webLocation3 = f.location3;
  s.webLocation4 = f.location4;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { UseServer(server_.address()); }
  void TearDown() override {
    if (page_ != pm::NULLHANDLE) pm::WinDestroyWindow(page_);
    page_ = pm::NULLHANDLE;
    if (ftpApi_ != 0) platform::Os().FreeModule(ftpApi_);
    ftpApi_ = 0;
    ui_.reset();
    recorder_.reset();
    machine_.reset();
  }

  // A fresh machine whose update server is `server`, the FTP library loaded as start-up loads it,
  // and a page waiting for the check, as the wizard starts it.
  void UseServer(const std::string& server, const std::string& moreIni = "ftpapi.timeout = 10\n") {
    TearDown();
    machine_ = std::make_unique<ScopedMachine>(
        MachineOptions{.drives = "C", .ini = "update.server = " + server + "\n" + moreIni});
    ctx_ = std::make_unique<InstallContext>();
    recorder_ = std::make_unique<quarix::testing::RecordingUi>();
    ui_ = std::make_unique<quarix::testing::ScopedUi>(*ctx_, recorder_.get());
    InstallState& s = ctx_->state;
    void* entry = nullptr;
    ASSERT_EQ(platform::Os().LoadModule("FTPAPI", &ftpApi_), platform::NO_ERROR);
    ASSERT_EQ(platform::Os().QueryProcAddr(ftpApi_, "ftpget", &entry), platform::NO_ERROR);
    s.ftpGetEntry = reinterpret_cast<platform::FtpGetFunction>(entry);
    s.ftpAvailable = true;
    pm::WinRegisterClass(0, "UpdateCheckTestPage", PageProc, 0, 0);
    page_ = pm::WinCreateWindow(pm::HWND_DESKTOP, "UpdateCheckTestPage", "", 0, 0, 0, 400, 300, 0,
                                pm::HWND_TOP, 332, nullptr, nullptr);
    ASSERT_NE(page_, pm::NULLHANDLE);
    pm::WinSetWindowPtr(page_, pm::QWL_USER, ctx_.get());
    for (pm::ULONG id : {371u, 258u}) {
      ASSERT_NE(pm::WinCreateWindow(page_, pm::WC_BUTTON, "", pm::WS_VISIBLE | pm::WS_DISABLED, 0,
                                    0, 50, 20, page_, pm::HWND_BOTTOM, id, nullptr, nullptr),
                pm::NULLHANDLE);
    }
    s.wizardWindow = page_;
  }

  // Runs one check on a thread of its own, as the wizard does, while this thread serves the page;
  // returns when the check's thread has ended.
  void RunCheck() {
    gCommands.clear();
    InstallState& s = ctx_->state;
    s.pageIndex = 2;
    s.updateCheckRunning = true;
    pm::WinEnableWindow(pm::WinWindowFromID(page_, 371), pm::FALSE);
    pm::WinEnableWindow(pm::WinWindowFromID(page_, 258), pm::FALSE);
    const pm::HMQ hmq = queue_.hmq();
    std::thread check([hmq, this] {
      UpdateCheckThread(ctx_.get());
      pm::WinPostQueueMsg(hmq, pm::WM_QUIT, 0, 0);
    });
    pm::QMSG qmsg;
    while (pm::WinGetMsg(queue_.hab(), &qmsg, 0, 0, 0)) pm::WinDispatchMsg(queue_.hab(), &qmsg);
    check.join();
  }

  // The check ended without offering a release: pageIndex 2 + 3, its Next sent while it still
  // counted as running, then the flags of that ending.
  void ExpectNoNewerEnding() {
    const InstallState& s = ctx_->state;
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].id, 371);
    EXPECT_EQ(gCommands[0].pageIndex, 5);
    EXPECT_TRUE(gCommands[0].updateCheckRunning);
    EXPECT_TRUE(gCommands[0].nextEnabled);
    EXPECT_TRUE(gCommands[0].exitEnabled);
    EXPECT_EQ(s.pageIndex, 5);
    EXPECT_FALSE(s.newerVersionFound);
    EXPECT_TRUE(s.noUpdateOffered);
    EXPECT_FALSE(s.updateCheckRunning);
  }
  // The check found a different release: pageIndex 2 + 1 and the flags set before its Next.
  void ExpectNewerEnding() {
    const InstallState& s = ctx_->state;
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].id, 371);
    EXPECT_EQ(gCommands[0].pageIndex, 3);
    EXPECT_TRUE(gCommands[0].newerVersionFound);
    EXPECT_FALSE(gCommands[0].noUpdateOffered);
    EXPECT_FALSE(gCommands[0].updateCheckRunning);
    EXPECT_TRUE(gCommands[0].nextEnabled);
    EXPECT_TRUE(gCommands[0].exitEnabled);
    EXPECT_EQ(s.pageIndex, 3);
  }
  std::vector<std::string> Messages() { return recorder_->messageTexts(); }

  pm::testing::ThreadQueue queue_;
  FtpServer server_;
  std::unique_ptr<ScopedMachine> machine_;
  std::unique_ptr<InstallContext> ctx_;
  std::unique_ptr<quarix::testing::RecordingUi> recorder_;
  std::unique_ptr<quarix::testing::ScopedUi> ui_;
  platform::ModuleHandle ftpApi_ = 0;
  pm::HWND page_ = pm::NULLHANDLE;
};

// Given the built-in version on the server, the check should end without offering a release, fetch
// the file as the anonymous user in binary mode into the boot drive's root, and leave it there.
TEST_F(UpdateCheckTest, SameVersionEndsWithoutOffer) {
  const std::string file = "version=7.1.0\r\ndate=2026-03-01\r\nlocation1=ftp://one\r\n";
  server_.Put("update/zudar2.idu", file);
  RunCheck();
  ExpectNoNewerEnding();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(CurrentFields(ctx_->state), (Fields{"7.1.0", "2026-03-01", "ftp://one", "", "", ""}));
  EXPECT_EQ(machine_->Read("C/zudar2.idu"), file);
  const std::string commands = server_.Commands();
  EXPECT_NE(commands.find("USER anonymous\n"), std::string::npos) << commands;
  EXPECT_NE(commands.find(std::string("PASS ") + product::kUpdatePassword + "\n"),
            std::string::npos)
      << commands;
  EXPECT_NE(commands.find("TYPE I\n"), std::string::npos) << commands;
  EXPECT_NE(commands.find("RETR "), std::string::npos) << commands;
}

// Given files of every shape, the fields should hold what the last line of each recognised key
// says, cut to 255 characters and with control characters shown as "?", and only a version equal
// to "7.1.0" should end without offering a release.
TEST_F(UpdateCheckTest, InformationFilesAndTheirFields) {
  const std::string longValue(1000, 'v');
  struct Case {
    const char* name;
    std::string file;
    Fields before;  // the fields as an earlier check left them
    Fields after;
    bool newer;
  } cases[] = {
      {"same version", "version=7.1.0\n", {}, {"7.1.0"}, false},
      {"a newer version with all keys",
       "# the current release\nversion=7.2.0\ndate=2026-03-01\nfilename=vorn720.zip\n"
       "location1=ftp://one\nlocation2=ftp://two\nlocation3=ftp://three\nlocation4=ftp://four\n",
       {},
       {"7.2.0", "2026-03-01", "ftp://one", "ftp://two", "ftp://three", "ftp://four"},
       true},
      {"an older version", "version=7.0.9\n", {}, {"7.0.9"}, true},
      {"7.1.1", "version=7.1.1\n", {}, {"7.1.1"}, true},
      {"a blank after the version", "version=7.1.0 \n", {}, {"7.1.0 "}, true},
      {"upper-case keys", "VERSION=7.1.0\nDaTe=today\n", {}, {"7.1.0", "today"}, false},
      {"a comment and a key with a blank before it",
       "# version=9\n version=9\nversion=7.1.0\n",
       {},
       {"7.1.0"},
       false},
      {"the last line of a key wins",
       "version=7.2\nversion=7.1.0\nversion=7.3\n",
       {},
       {"7.3"},
       true},
      {"a separator run and a rest", "version==7.1.0=x\n", {}, {"7.1.0"}, false},
      {"quotes",
       "version=\"7.1.0\"\nlocation1=\"ftp://a=b\"\n",
       {},
       {"7.1.0", "", "ftp://a=b"},
       false},
      {"no line feed at the end", "version=7.2.0", {}, {"7.2.0"}, true},
      {"a bare version line empties the version", "version\n", {"7.1.0", "d"}, {"", "d"}, true},
      {"an empty file keeps what there was", "", {"7.1.0", "d", "l1"}, {"7.1.0", "d", "l1"}, false},
      {"an empty file on the first check", "", {}, {}, true},
      {"a long value is cut",
       "date=" + longValue + "\nversion=7.1.0\n",
       {},
       // 254 characters a line, 5 of them the key and its separator; the line's remainder is a
       // line of its own whose key is no known one.
       {"7.1.0", std::string(249, 'v')},
       false},
      {"control characters are shown as ?",
       std::string("version=7.2\t\nlocation1=a\x01z\x7f\x1b[31m\nlocation2=caf\x82\n"),
       {},
       {"7.2?", "", "a?z??[31m", "caf\x82"},
       true},
      {"a zero byte ends a value",
       std::string("version=7.1.0") + '\0' + "junk\ndate=x\n",
       {},
       {"7.1.0", "x"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Put("update/zudar2.idu", c.file);
    SetFields(ctx_->state, c.before);
    RunCheck();
    if (c.newer) {
      ExpectNewerEnding();
    } else {
      ExpectNoNewerEnding();
    }
    EXPECT_EQ(CurrentFields(ctx_->state), c.after);
    EXPECT_TRUE(Messages().empty());
  }
}

// Given a file of random bytes (zero bytes, line ends, control characters, long runs), the check
// should end normally with every field at most 255 characters and free of control characters.
TEST_F(UpdateCheckTest, BinaryJunkLeavesReadableFields) {
  std::string junk;
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    junk += static_cast<char>(seed >> 24);
    // Now and then a key the check knows, so that junk lands in the fields.
    if (i % 997 == 0) junk += i % 2 ? "\nlocation2=" : "\ndate=";
  }
  server_.Put("update/zudar2.idu", junk);
  RunCheck();
  EXPECT_EQ(gCommands.size(), 1u);
  EXPECT_FALSE(ctx_->state.updateCheckRunning);
  const Fields f = CurrentFields(ctx_->state);
  for (const std::string& field :
       {f.version, f.date, f.location1, f.location2, f.location3, f.location4}) {
    EXPECT_LE(field.size(), 255u);
    for (char c : field) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << static_cast<int>(c);
    }
  }
  EXPECT_FALSE(f.date.empty());  // the junk did reach a field
}

// Given a second check whose file lacks keys, the fields of those keys should keep the first
// check's values; the local copy is the second file.
TEST_F(UpdateCheckTest, SecondCheckKeepsValuesItsFileLacks) {
  server_.Put("update/zudar2.idu",
              "version=7.2.0\ndate=2026-03-01\nlocation1=ftp://one\nlocation2=ftp://two\n"
              "location3=ftp://three\nlocation4=ftp://four\n");
  RunCheck();
  ExpectNewerEnding();
  server_.Put("update/zudar2.idu", "version=7.3.0\nlocation2=ftp://new\n");
  RunCheck();
  ExpectNewerEnding();
  EXPECT_EQ(CurrentFields(ctx_->state),
            (Fields{"7.3.0", "2026-03-01", "ftp://one", "ftp://new", "ftp://three", "ftp://four"}));
  EXPECT_EQ(machine_->Read("C/zudar2.idu"), "version=7.3.0\nlocation2=ftp://new\n");
}

// Given checks that cannot fetch the file, each should show the message once, put errorFlag back to
// 0 and installPhase to what it was, and end without offering a release; an earlier local copy
// stays as it was and is not read.
TEST_F(UpdateCheckTest, FailuresReportAndEndWithoutOffer) {
  struct Case {
    const char* name;
    std::string server;  // empty: this fixture's server, which lacks the file
    std::string moreIni;
    bool noLibrary;
  } cases[] = {
      {"the file is missing on the server", "", "", false},
      {"nothing listens", "127.0.0.1:" + std::to_string(quarix::testing::UnusedPort()), "", false},
      {"no FTP entry point", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseServer(c.server.empty() ? server_.address() : c.server);
    if (c.noLibrary) ctx_->state.ftpGetEntry = nullptr;
    machine_->Write("C/zudar2.idu", "version=7.2.0\n");
    ctx_->state.installPhase = InstallPhase::kNotStarted;
    ctx_->state.errorFlag = ErrorFlag::kReported;  // whatever it was, a failed check leaves it 0
    RunCheck();
    ExpectNoNewerEnding();
    EXPECT_EQ(Messages(), std::vector<std::string>{kFailed});
    EXPECT_EQ(recorder_->messages().at(0).style, MessageStyle::kError);
    EXPECT_EQ(ctx_->state.errorFlag, ErrorFlag::kNone);
    EXPECT_EQ(ctx_->state.installPhase, InstallPhase::kNotStarted);
    EXPECT_EQ(ctx_->state.webVersion, "");
    EXPECT_EQ(machine_->Read("C/zudar2.idu"), "version=7.2.0\n");
  }
}

// Given a server that takes the connection and never answers, the check should give up after the
// machine's FTP time-out (1 s here, against the 60 s default) and end as a failed check does.
TEST_F(UpdateCheckTest, SilentServerTimesOut) {
  quarix::testing::SilentServer silent;
  UseServer(silent.address(), "ftpapi.timeout = 1\n");
  const auto start = std::chrono::steady_clock::now();
  RunCheck();
  const auto took = std::chrono::steady_clock::now() - start;
  ExpectNoNewerEnding();
  EXPECT_EQ(Messages(), std::vector<std::string>{kFailed});
  EXPECT_EQ(ctx_->state.installPhase, InstallPhase::kNotStarted);
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_FALSE(machine_->Exists("C/zudar2.idu"));
}

// Given a local copy that cannot be opened after the transfer, the check should fail like one that
// could not fetch the file.
TEST_F(UpdateCheckTest, LocalCopyThatCannotBeOpened) {
  class RefuseReading : public platform::EnvWrapper {
   public:
    platform::ApiRet OpenFile(const std::string& path, const char* mode,
                              platform::File* file) override {
      if (std::string(mode) == "r") return platform::ERROR_ACCESS_DENIED;
      return EnvWrapper::OpenFile(path, mode, file);
    }
  } refuse;
  server_.Put("update/zudar2.idu", "version=7.2.0\n");
  platform::ScopedEnv env(&refuse);
  RunCheck();
  ExpectNoNewerEnding();
  EXPECT_EQ(Messages(), std::vector<std::string>{kFailed});
  EXPECT_EQ(ctx_->state.webVersion, "");
  EXPECT_EQ(machine_->Read("C/zudar2.idu"), "version=7.2.0\n");  // fetched, then not readable
}

}  // namespace
}  // namespace quarix
