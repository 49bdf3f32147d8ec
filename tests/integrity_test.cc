// Installers checked whole before they write: real installers built by quarix-pack, damaged at
// every kind of place or cut short, refused with exit code 7 and the machine's drives unchanged;
// signed installers against the machine's trust list.
#include "testing/integrity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testing/machine_snapshot.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

const char kDamaged[] = "This installer is damaged and must be downloaded again.\n";
const char kFinished[] = "Installation finished. Please reboot to activate new driver.\n";

std::string Pack() { return BuildDir() + "/quarix-pack"; }

std::string LastLine(const std::string& out) {
  const size_t start = out.rfind('\n', out.size() < 2 ? 0 : out.size() - 2);
  return start == std::string::npos ? out : out.substr(start + 1);
}

// One installer for the suite whose payload is most of the file, so that a cut of a third of the
// file ends inside its last archive: package 0 with an empty driver table, package 1 with a user
// file, a setup command file and random bytes, 2 MB or the stub's size and 1 MB more (a sanitizer
// build's stub is ten times the plain one).
class IntegrityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const std::string d = dir_->path;
    WriteHostFile(d + "/misc/driver.tab", "; no adapters\r\n");
    WriteHostFile(d + "/main/USERDIR/readme.txt", "user readme\r\n");
    WriteHostFile(d + "/main/USERDIR/disk/setup.cmd", "@echo off\r\necho setup %1\r\n");
    std::mt19937 rng(23);
    noiseBytes_ = std::max<size_t>(2 << 20, fs::file_size(BuildDir() + "/quarix-sfx") + (1 << 20));
    std::string noise(noiseBytes_, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    WriteHostFile(d + "/main/USERDIR/data/noise.bin", noise);
    manifest_ = new std::string(R"(
product = "Integrity Test Product"
version = "1.0"
caption = "Installing the test product"
install_root = 'C:\'
[[package]]
name = "Misc. Files"
folder = "misc"
[[package]]
name = "Main"
folder = "main"
)");
    installer_ = new std::string(BuildInstaller(d, *manifest_));
  }
  static void TearDownTestSuite() {
    delete installer_;
    delete manifest_;
    delete dir_;
  }

  std::string NewMachine() {
    std::string m = MakeMachine(tmp_.path + "/machine" + std::to_string(count_++));
    SetMachineKey(m, "oemhlp", "none");
    return m;
  }
  // Writes bytes as an executable installer in the test's folder.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = tmp_.path + "/" + name;
    WriteHostFile(path, bytes);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  static TempDir* dir_;
  static std::string* manifest_;
  static std::string* installer_;
  static size_t noiseBytes_;
  TempDir tmp_;
  int count_ = 0;
};

TempDir* IntegrityTest::dir_ = nullptr;
std::string* IntegrityTest::manifest_ = nullptr;
std::string* IntegrityTest::installer_ = nullptr;
size_t IntegrityTest::noiseBytes_ = 0;

// Given one byte changed in each kind of place of the payload, a byte added, or the file cut short
// by 1, 100 and a third of its bytes, the installer should say it is damaged and end with exit
// code 7 before it writes anything: the machine's drives and desktop stay exactly as they were.
TEST_F(IntegrityTest, EveryDamageIsRefusedBeforeWriting) {
  const std::string good = ReadHostFile(*installer_);
  const size_t header = good.find("QUARIX-HEADER");
  const size_t record = good.find("QUARIX-SEAL");
  const size_t recordEnd = good.find(';', record);
  const size_t zip0 = good.find("QUARIX-ZIP0");
  const size_t zip1 = good.find("QUARIX-ZIP1");
  const size_t local = good.find("PK\x03\x04", zip1);
  const size_t central = good.find("PK\x01\x02", zip1);
  const size_t end = good.find("PK\x05\x06", zip1);
  for (size_t at : {header, record, zip0, zip1, local, central, end}) {
    ASSERT_NE(at, std::string::npos);
  }
  // The noise file is the largest entry: its data is the bulk of package 1.
  const size_t data = zip1 + (end - zip1) / 2;

  auto changed = [&](size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header marker", changed(header + 2)},
      {"header text", changed(header + 20)},
      {"header terminator", changed(record - 1)},
      {"package 0's segment head", changed(zip0 + 11)},
      {"package 1's segment head", changed(zip1 + 12)},
      {"local header", changed(local + 16)},
      {"entry data", changed(data)},
      {"central directory", changed(central + 46)},
      {"end record", changed(end + 16)},
      {"integrity record's seal marker", changed(record + 4)},
      {"integrity record's lengths", changed(good.find('-', record) + 1)},
      {"integrity record's digest", changed(recordEnd - 5)},
      {"closing seal marker", changed(good.size() - 3)},
      {"cut by 1", good.substr(0, good.size() - 1)},
      {"cut by 100", good.substr(0, good.size() - 100)},
      {"cut by a third", good.substr(0, good.size() - good.size() / 3)},
      {"a byte added", good + "\n"},
  };
  ASSERT_GT(good.size() - good.size() / 3, recordEnd) << "a third would cut the record";
  const std::string machine = NewMachine();
  const MachineSnapshot before = SnapshotMachine(machine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunInstaller(Write("damaged.exe", c.bytes), machine, {"/U"});
    EXPECT_EQ(r.exitCode, 7) << r.out << r.err;
    EXPECT_EQ(r.out, kDamaged);
    EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(machine)), "");
  }
}

// Given the intact installer and the same bytes without their record (as packers wrote them
// before records), both should install.
TEST_F(IntegrityTest, IntactAndOldInstallersInstall) {
  const std::string good = ReadHostFile(*installer_);
  for (const std::string& bytes : {good, WithoutIntegrityRecord(good)}) {
    const std::string machine = NewMachine();
    const RunResult r = RunInstaller(Write("setup.exe", bytes), machine, {"/U"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(LastLine(r.out), kFinished);
    EXPECT_EQ(ReadHostFile(MachineFile(machine, "C:\\VORN\\data\\noise.bin")).size(), noiseBytes_);
  }
}

// Given wizard mode, the refusal should be a message box with the header's caption, exit 7, and
// nothing written.
TEST_F(IntegrityTest, WizardShowsTheRefusalAsAMessageBox) {
  std::string bytes = ReadHostFile(*installer_);
  bytes[bytes.size() - 300] ^= 1;
  const std::string machine = NewMachine();
  const MachineSnapshot before = SnapshotMachine(machine);
  const std::string script = tmp_.path + "/answer.txt";
  const std::string transcript = tmp_.path + "/transcript.txt";
  WriteHostFile(script, "answer ok\n");
  const RunResult r =
      RunInstaller(Write("damaged.exe", bytes), machine, {},
                   {{"QUARIX_DISPLAY", "script:" + script}, {"QUARIX_TRANSCRIPT", transcript}});
  EXPECT_EQ(r.exitCode, 7) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string lines = ReadHostFile(transcript);
  EXPECT_NE(lines.find("msgbox [Installing the test product] " + std::string(kDamaged)),
            std::string::npos)
      << lines;
  // No page was shown: the welcome page takes files from package 0.
  EXPECT_EQ(lines.find("dialog 330"), std::string::npos) << lines;
  EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(machine)), "");
}

// Signed installers on machines with and without a trust list.
class TrustTest : public IntegrityTest {
 protected:
  static void SetUpTestSuite() {
    IntegrityTest::SetUpTestSuite();
    const std::string d = dir_->path;
    for (const char* key : {"listed", "other"}) {
      const RunResult r = RunProgram({Pack(), "keygen", d + "/" + key});
      ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    listedInstaller_ = new std::string(d + "/signed-listed.exe");
    otherInstaller_ = new std::string(d + "/signed-other.exe");
    fs::rename(BuildInstaller(d, *manifest_, {"--sign", d + "/listed"}), *listedInstaller_);
    fs::rename(BuildInstaller(d, *manifest_, {"--sign", d + "/other"}), *otherInstaller_);
    // The suite's unsigned installer again: the builds above wrote over setup.exe.
    BuildInstaller(d, *manifest_);
  }
  static void TearDownTestSuite() {
    delete listedInstaller_;
    delete otherInstaller_;
    IntegrityTest::TearDownTestSuite();
  }

  static std::string* listedInstaller_;
  static std::string* otherInstaller_;
};

std::string* TrustTest::listedInstaller_ = nullptr;
std::string* TrustTest::otherInstaller_ = nullptr;

// Given installers signed by a listed key, by another key, unsigned, and signed with one bit
// changed, on machines without a list, with an empty list, with the listed key, and with a list
// that has a line that is no key, each should install or be refused as the table says; a refused
// one writes nothing.
TEST_F(TrustTest, TrustListTable) {
  const std::string d = dir_->path;
  const std::string listedPub = ReadHostFile(d + "/listed.pub");
  std::string flipped = ReadHostFile(*listedInstaller_);
  flipped[flipped.size() - 1000] ^= 0x08;
  const std::string flippedPath = Write("flipped.exe", flipped);
  const std::string otherKey = ReadHostFile(d + "/other.pub");
  // The other key's fingerprint, as quarix-pack header shows it.
  const RunResult header = RunProgram({Pack(), "header", *otherInstaller_});
  const size_t at = header.out.find("signature: ed25519 key ");
  ASSERT_NE(at, std::string::npos) << header.out;
  const std::string otherPrint = header.out.substr(at + 23, 32);

  enum List { kNone, kEmpty, kListed, kMalformed };
  const std::string unsigned_ = *installer_;
  const std::string untrusted = "This installer is signed by key " + otherPrint +
                                ", which is not listed in C:\\OS2\\INSTALL\\QUARIX.KEY.\n";
  const std::string notSigned =
      "This installer is not signed. This system installs only installers signed by a key listed "
      "in C:\\OS2\\INSTALL\\QUARIX.KEY.\n";
  const std::string malformed =
      "Line 3 of C:\\OS2\\INSTALL\\QUARIX.KEY is not a public key. No installer is accepted until "
      "the list is corrected.\n";
  struct Case {
    const char* what;
    const std::string& installer;
    List list;
    std::string refusal;  // empty: it installs
  } cases[] = {
      {"listed key, listed", *listedInstaller_, kListed, ""},
      {"other key, listed", *otherInstaller_, kListed, untrusted},
      {"unsigned, listed", unsigned_, kListed, notSigned},
      {"one bit changed, listed", flippedPath, kListed, kDamaged},
      {"listed key, no list", *listedInstaller_, kNone, ""},
      {"other key, no list", *otherInstaller_, kNone, ""},
      {"unsigned, no list", unsigned_, kNone, ""},
      {"one bit changed, no list", flippedPath, kNone, kDamaged},
      {"unsigned, empty list", unsigned_, kEmpty, ""},
      {"other key, empty list", *otherInstaller_, kEmpty, ""},
      {"listed key, malformed line", *listedInstaller_, kMalformed, malformed},
      {"unsigned, malformed line", unsigned_, kMalformed, malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string machine = NewMachine();
    const std::string list = MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.KEY");
    switch (c.list) {
      case kNone:
        break;
      case kEmpty:
        WriteHostFile(list, "; no makers yet\r\n\r\n");
        break;
      case kListed: {
        const RunResult r =
            RunProgram({BuildDir() + "/quarix-machine", "trust", machine, d + "/listed.pub"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        break;
      }
      case kMalformed:
        WriteHostFile(list, "; makers\r\n" + listedPub + otherKey.substr(0, 50) + "\r\n");
        break;
    }
    const MachineSnapshot before = SnapshotMachine(machine);
    const RunResult r = RunInstaller(c.installer, machine, {"/U"});
    if (c.refusal.empty()) {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(LastLine(r.out), kFinished);
      EXPECT_TRUE(HostFileExists(MachineFile(machine, "C:\\VORN\\readme.txt")));
    } else {
      EXPECT_EQ(r.exitCode, 7) << r.out << r.err;
      EXPECT_EQ(r.out, c.refusal);
      EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(machine)), "");
    }
  }
}

// Given a system without a usable libcrypto, an unsigned installer should still install (its check
// needs none), and a signed one should be refused, saying that it cannot be checked.
TEST_F(TrustTest, WithoutLibcryptoOnlyUnsignedInstallersInstall) {
  const std::map<std::string, std::string> env = {
      {"QUARIX_LIBCRYPTO", tmp_.path + "/no-such-libcrypto.so"}};
  std::string machine = NewMachine();
  RunResult r = RunInstaller(*installer_, machine, {"/U"}, env);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  machine = NewMachine();
  const MachineSnapshot before = SnapshotMachine(machine);
  r = RunInstaller(*listedInstaller_, machine, {"/U"}, env);
  EXPECT_EQ(r.exitCode, 7) << r.out << r.err;
  EXPECT_EQ(r.out,
            "This installer cannot be checked: the system's cryptography library (libcrypto) "
            "cannot be loaded.\n");
  EXPECT_EQ(SnapshotDifferences(before, SnapshotMachine(machine)), "");
}

// Given keys added with quarix-machine trust, the list should hold each once, in the form of a .pub
// line with CR LF, after what it held before; a list with a line that is no key is left alone.
TEST_F(TrustTest, MachineTrustAddsKeys) {
  const std::string d = dir_->path;
  const std::string machine = NewMachine();
  const std::string list = MachineFile(machine, "C:\\OS2\\INSTALL\\QUARIX.KEY");
  auto trust = [&](const std::string& pub) {
    return RunProgram({BuildDir() + "/quarix-machine", "trust", machine, pub});
  };
  WriteHostFile(list, "; makers of this machine");
  ASSERT_EQ(trust(d + "/listed.pub").exitCode, 0);
  RunResult r = trust(d + "/listed.pub");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("listed already"), std::string::npos) << r.out;
  ASSERT_EQ(trust(d + "/other.pub").exitCode, 0);
  auto line = [&](const char* key) {
    std::string pub = ReadHostFile(d + "/" + key + ".pub");
    return pub.substr(0, pub.size() - 1) + "\r\n";
  };
  EXPECT_EQ(ReadHostFile(list), "; makers of this machine\r\n" + line("listed") + line("other"));

  // Not a key file, a private key, a broken list: nothing changes.
  WriteHostFile(tmp_.path + "/words.pub", "hello\n");
  for (const std::string& file : {tmp_.path + "/words.pub", d + "/listed"}) {
    r = trust(file);
    EXPECT_EQ(r.exitCode, 1) << file;
    EXPECT_NE(r.err.find("is not a public key file"), std::string::npos) << r.err;
  }
  WriteHostFile(list, "; makers\r\nnonsense\r\n");
  r = trust(d + "/listed.pub");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 2 of C:\\OS2\\INSTALL\\QUARIX.KEY is not a public key"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadHostFile(list), "; makers\r\nnonsense\r\n");
  // A machine without C:\OS2\INSTALL gets the folders.
  const std::string bare = NewMachine();
  fs::remove_all(bare + "/C/OS2");
  ASSERT_EQ(RunProgram({BuildDir() + "/quarix-machine", "trust", bare, d + "/listed.pub"}).exitCode,
            0);
  EXPECT_EQ(ReadHostFile(MachineFile(bare, "C:\\OS2\\INSTALL\\QUARIX.KEY")), line("listed"));
}

}  // namespace
}  // namespace quarix::testing
