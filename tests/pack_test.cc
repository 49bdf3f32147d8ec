// quarix-pack: building installers from manifests, reading them back (header, list, verify), and
// refusing what the header or the package layout cannot carry.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/integrity.h"
#include "testing/programs.h"

namespace quarix::testing {
namespace {

namespace fs = std::filesystem;

std::string Pack() { return BuildDir() + "/quarix-pack"; }

// The fields every manifest needs, before the records and packages of a case.
const char kBase[] = R"(product = "Pack Test"
version = "2.1"
caption = "Installing Pack Test"
install_root = 'C:\'
)";

const char kPackage[] = R"(
[[package]]
name = "Files"
folder = "files"
)";

// The integrity record of an installer's bytes (its text from the seal marker through its ";").
std::string Record(const std::string& installer) {
  const size_t at = installer.find("QUARIX-SEAL");
  return at == std::string::npos ? "" : installer.substr(at, installer.find(';', at) + 1 - at);
}

// The bytes raw deflate data inflates to, as far as it goes (also when it ends early or breaks).
std::string RawInflate(const std::string& data) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return "";
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteHostFile(tmp_.path + "/files/a.txt", "alpha\r\n"); }

  RunResult Build(const std::string& manifest) {
    WriteHostFile(tmp_.path + "/manifest.toml", manifest);
    return RunProgram({Pack(), "build", tmp_.path + "/manifest.toml", "-o", Out()});
  }
  std::string Out() const { return tmp_.path + "/setup.exe"; }

  TempDir tmp_;
};

// Given records of every kind, we should write the header lists in record order with empty missing
// items, and read every field back through the installer's own loader.
TEST_F(PackTest, HeaderRoundTrip) {
  const std::string manifest = std::string(kBase) + R"(
picture_width = 120
picture_height = 300
config_lines = ['DEVICE=%BOOTDRIVE%:\OS2\QEBHELP.SYS /Q', 'REM two']
[[folder]]
title = "Marowin VORN^Graphics/Pro"
location = "<WP_DESKTOP>"
object_id = "<MAROWIN_DESKTOP>"
setup = "OPEN=NO;"
[[program]]
title = "Options"
exe = '%USERPATH%\vxoption.exe'
location = "<MAROWIN_DESKTOP>"
object_id = "<MAROWIN_OPTIONS>"
setup = "STARTUPDIR=%USERPATH%;"
[[program]]
title = "Uninstall"
exe = '%USERPATH%\UNINSTAL.EXE'
location = "<MAROWIN_DESKTOP>"
object_id = "<MAROWIN_UNINSTALL>"
[[shadow]]
title = "System"
target = "<WP_SYSTEM>"
location = "<MAROWIN_DESKTOP>"
object_id = "<MAROWIN_SYSTEM>"
[[object]]
title = "Home"
class = "WPUrl"
location = "<MAROWIN_DESKTOP>"
object_id = "<MAROWIN_URL1>"
setup = "URL=http://www.marowin.example/;"
[[set]]
name = "VORN_HOME"
value = '%USERPATH%'
mode = 1
[[set]]
name = "VORN_KEEP"
value = "x"
mode = "0 keep"
[[path_add]]
name = "LIBPATH"
value = '%USERPATH%\DLL'
[[package]]
name = "Misc. Files"
folder = "files"
[[package]]
name = "QEB Main Package"
folder = "files"
)";
  RunResult r = Build(manifest);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunProgram({Pack(), "header", Out()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "product: Pack Test\nversion: 2.1\ncaption: Installing Pack Test\ninstall_root: C:\\\n"
      "folder_list: Marowin VORN^Graphics/Pro,,<WP_DESKTOP>,<MAROWIN_DESKTOP>,OPEN=NO;\n"
      "program_list: "
      "Options,%USERPATH%\\vxoption.exe,,<MAROWIN_DESKTOP>,<MAROWIN_OPTIONS>,STARTUPDIR=%USERPATH%;,Uninstall,%USERPATH%\\UNINSTAL.EXE,,<MAROWIN_DESKTOP>,<MAROWIN_UNINSTALL>,\n"
      "shadow_list: System,<WP_SYSTEM>,<MAROWIN_DESKTOP>,<MAROWIN_SYSTEM>\n"
      "object_list: "
      "Home,WPUrl,<MAROWIN_DESKTOP>,<MAROWIN_URL1>,URL=http://www.marowin.example/;\n"
      "set_list: VORN_HOME,%USERPATH%,1,VORN_KEEP,x,0 keep\n"
      "path_list: LIBPATH,%USERPATH%\\DLL\n"
      "config_list: DEVICE=%BOOTDRIVE%:\\OS2\\QEBHELP.SYS /Q,REM two\npicture_width: 120\n"
      "picture_height: 300\npackage_count: 2\npackage 0: Misc. Files\n"
      "package 1: QEB Main Package\n"
      "integrity: crc64 digest of " +
          std::to_string(ReadHostFile(Out()).size() -
                         ReadHostFile(BuildDir() + "/quarix-sfx").size() -
                         Record(ReadHostFile(Out())).size()) +
          " bytes\nsignature: none\n");

  // The header follows the stub directly, the integrity record follows its "~", the first package
  // follows the record, and the closing seal marker ends the file.
  const std::string file = ReadHostFile(Out());
  const std::string stub = ReadHostFile(BuildDir() + "/quarix-sfx");
  EXPECT_EQ(file.compare(0, stub.size(), stub), 0);
  EXPECT_EQ(file.compare(stub.size(), 22, "QUARIX-HEADERPack Test"), 0);
  const std::string record = Record(file);
  ASSERT_EQ(record.rfind("QUARIX-SEALcrc64-", 0), 0u) << record;
  EXPECT_NE(file.find("-Misc. Files-QEB Main Package~" + record + "QUARIX-ZIP01-"),
            std::string::npos);
  EXPECT_EQ(file.compare(file.size() - 11, 11, "QUARIX-SEAL"), 0);
}

// Given a folder tree, we should zip it in sorted order with its folder entries and the files'
// dates, and verify should read every entry back.
TEST_F(PackTest, FolderListAndVerify) {
  const std::string f = tmp_.path + "/files";
  WriteHostFile(f + "/USERDIR/readme.txt", "readme\r\n");
  WriteHostFile(f + "/USERDIR/bitmaps/b.bmp", std::string(3000, 'b'));
  WriteHostFile(f + "/os2/drivers/vorn/graphics.bpd", "driver");
  // A fixed date, to see it in the listing.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(f + "/USERDIR/readme.txt", when);
  RunResult r = Build(std::string(kBase) + kPackage);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  r = RunProgram({Pack(), "list", Out()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> names;
  std::string line;
  for (char c : r.out) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.rfind("  ", 0) == 0) names.push_back(line.substr(line.rfind(' ') + 1));
    line.clear();
  }
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')).rfind("package 0 (Files): 9 entries, ", 0), 0u)
      << r.out;
  EXPECT_EQ(names,
            (std::vector<std::string>{"USERDIR/", "USERDIR/bitmaps/", "USERDIR/bitmaps/b.bmp",
                                      "USERDIR/readme.txt", "a.txt", "os2/", "os2/drivers/",
                                      "os2/drivers/vorn/", "os2/drivers/vorn/graphics.bpd"}));
  EXPECT_NE(r.out.find("        3000  "), std::string::npos) << r.out;
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&t));
  EXPECT_NE(r.out.find(std::string(date) + " "), std::string::npos) << date << "\n" << r.out;

  r = RunProgram({Pack(), "verify", Out()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string payload =
      std::to_string(ReadHostFile(Out()).size() - ReadHostFile(BuildDir() + "/quarix-sfx").size() -
                     Record(ReadHostFile(Out())).size());
  EXPECT_EQ(r.out, "integrity: crc64 digest of " + payload +
                       " bytes OK\nsignature: none\npackage 0 (Files): 9 entries OK\n" + Out() +
                       ": OK\n");
}

// Given a zip file made by another tool, we should carry it byte for byte.
TEST_F(PackTest, ZipTakenByteForByte) {
  WriteHostFile(tmp_.path + "/z/one.txt", "one");
  WriteHostFile(tmp_.path + "/z/two.txt", "two two");
  RunResult z = RunProgram({"/usr/bin/env", "sh", "-c",
                            "cd '" + tmp_.path + "/z' && zip -q -X ../pkg.zip one.txt two.txt"});
  ASSERT_EQ(z.exitCode, 0) << z.err;
  RunResult r = Build(std::string(kBase) + "[[package]]\nname = \"Zip\"\nzip = \"pkg.zip\"\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string zip = ReadHostFile(tmp_.path + "/pkg.zip");
  const std::string file = ReadHostFile(Out());
  const std::string head = "QUARIX-ZIP02-" + std::to_string(zip.size()) + "~";
  size_t at = file.find(head);
  ASSERT_NE(at, std::string::npos);
  // The last archive is followed only by the closing seal marker.
  EXPECT_EQ(file.substr(at + head.size()), zip + "QUARIX-SEAL");
  EXPECT_EQ(RunProgram({Pack(), "verify", Out()}).exitCode, 0);
}

// Given a manifest the header cannot carry, we should refuse it with exit 1, a message naming the
// field or file, and no output file.
TEST_F(PackTest, Refusals) {
  WriteHostFile(tmp_.path + "/notzip.zip", "this is not a zip archive");
  // A package that stores another installer, its marker bytes as they stand.
  WriteHostFile(tmp_.path + "/inner/setup.exe", "stub" + std::string("QUARIX-") + "HEADER...");
  ASSERT_EQ(RunProgram({"/usr/bin/env", "sh", "-c",
                        "cd '" + tmp_.path + "/inner' && zip -q -0 -X ../inner.zip setup.exe"})
                .exitCode,
            0);
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "[[package]]\nname = \"p\"\nfolder = \"files\"\n";
  struct Case {
    std::string manifest;
    std::string message;
  } cases[] = {
      {std::string(kBase) + "product = 'x'\n", "product"},  // TOML: defined twice
      {R"(version = "1"
caption = "c"
install_root = 'C:\'
)" + std::string(kPackage),
       "required field product is missing"},
      {R"(product = "p"
version = "1"
caption = "c"
)" + std::string(kPackage),
       "required field install_root is missing"},
      {R"(product = "Pack-Test"
version = "1"
caption = "c"
install_root = 'C:\'
)",
       "field product contains \"-\""},
      {R"(product = "p"
version = "1~2"
caption = "c"
install_root = 'C:\'
)",
       "field version contains \"~\""},
      {std::string(kBase) + "[[folder]]\ntitle = \"a,b\"\n",
       "field folder[0].title contains \",\""},
      {std::string(kBase) + "[[program]]\ntitle = \"x\"\nsetup = \"A=1;\"\n[[program]]\n"
                            "setup = \"PARAMETERS=-x;\"\n",
       "field program[1].setup contains \"-\""},
      {std::string(kBase) + "[[shadow]]\ntitle = \"s\"\ntarget = \"a~b\"\n",
       "field shadow[0].target contains \"~\""},
      {std::string(kBase) + "config_lines = ['SET A=1,2']\n",
       "field config_lines[0] contains \",\""},
      {std::string(kBase) + "object_list = 'a,b,c,d,e'\n[[object]]\ntitle = \"t\"\n",
       "fields object and object_list are both given"},
      {std::string(kBase) + "set_list = 'A,1~'\n", "field set_list contains \"~\""},
      {std::string(kBase) + "[[folder]]\ntitel = \"typo\"\n", "field folder[0].titel is not known"},
      {std::string(kBase) + "prodcut = \"typo\"\n", "field prodcut is not known"},
      {std::string(kBase) + "[[package]]\nfolder = \"files\"\n",
       "required field package[0].name is missing"},
      {std::string(kBase) + "[[package]]\nname = \"a-b\"\nfolder = \"files\"\n",
       "field package[0].name contains \"-\""},
      {std::string(kBase) + "[[package]]\nname = \"n\"\nfolder = \"nosuch\"\n",
       "package folder " + tmp_.path + "/nosuch (package[0].folder) does not exist"},
      {std::string(kBase) + "[[package]]\nname = \"n\"\nzip = \"nosuch.zip\"\n",
       "package zip " + tmp_.path + "/nosuch.zip (package[0].zip) does not exist"},
      {std::string(kBase) + "[[package]]\nname = \"n\"\nzip = \"notzip.zip\"\n",
       tmp_.path + "/notzip.zip is not a zip archive"},
      {std::string(kBase) + "[[package]]\nname = \"n\"\nfolder = \"files\"\nzip = \"notzip.zip\"\n",
       "field package[0] needs exactly one of folder and zip"},
      {std::string(kBase) + eleven, "there are 11 packages; at most 10 are allowed"},
      {R"(product = "p"
version = "1"
caption = "c"
install_root = ')" +
           std::string(400, 'r') + "'\n",
       "field install_root is longer than 399 characters"},
      {std::string(kBase) + "picture_width = \"wide\"\n", "field picture_width must be an integer"},
      {std::string(kBase) + "[[folder]]\ntitle = \"" + std::string(33000, 't') + "\"\n" + kPackage,
       "the header text is 330"},
      // A line break would end up inside an install-log record and start a forged one.
      {R"(product = "p\r\n<FileInst>,C:\\CONFIG.SYS")"
       "\n"
       R"(
version = "1"
caption = "c"
install_root = 'C:\'
)" + std::string(kPackage),
       "field product contains a control character"},
      {std::string(kBase) + "config_lines = [\"DEVICE=X\\nREM\"]\n",
       "field config_lines[0] contains a control character"},
      {std::string(kBase) + "[[package]]\nname = \"n\"\nzip = \"inner.zip\"\n",
       "package 0 (n): its bytes contain an installer marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    fs::remove(Out());
    RunResult r = Build(c.manifest);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out()));
  }
}

// Given a stub that already carries a payload, we should refuse it: the installer would find the
// old header first.
TEST_F(PackTest, StubWithPayloadIsRefused) {
  ASSERT_EQ(Build(std::string(kBase) + kPackage).exitCode, 0);
  const std::string used = tmp_.path + "/used.exe";
  fs::rename(Out(), used);
  RunResult r =
      RunProgram({Pack(), "build", tmp_.path + "/manifest.toml", "-o", Out(), "--stub", used});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("already contains an installer marker"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(PackTest, TenPackagesAreAccepted) {
  std::string ten;
  for (int i = 0; i < 10; ++i) {
    ten += "[[package]]\nname = \"p" + std::to_string(i) + "\"\nfolder = \"files\"\n";
  }
  RunResult r = Build(std::string(kBase) + ten);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunProgram({Pack(), "verify", Out()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("package 9 (p9): 1 entries OK"), std::string::npos) << r.out;
}

// Given damage inside an installer, verify should fail naming the package and the entry.
TEST_F(PackTest, VerifyFindsDamage) {
  // A stored (uncompressed) entry, so its data can be found and changed in place.
  const std::string data = "STORED-ENTRY-DATA " + std::string(200, 's');
  WriteHostFile(tmp_.path + "/z/first.txt", "first");
  WriteHostFile(tmp_.path + "/z/stored.txt", data);
  RunResult z =
      RunProgram({"/usr/bin/env", "sh", "-c",
                  "cd '" + tmp_.path + "/z' && zip -q -0 -X ../stored.zip first.txt stored.txt"});
  ASSERT_EQ(z.exitCode, 0) << z.err;
  std::string big;
  for (int i = 0; i < 60; ++i) big += "line " + std::to_string(i * 7919 % 1000) + " of the file\n";
  WriteHostFile(tmp_.path + "/files/big.txt", big);
  RunResult r = Build(std::string(kBase) +
                      "[[package]]\nname = \"Misc\"\nfolder = \"files\"\n[[package]]\n"
                      "name = \"Main\"\nzip = \"stored.zip\"\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(RunProgram({Pack(), "verify", Out()}).exitCode, 0);
  // Without its integrity record, which would find every change below by itself: the entries'
  // own checks must.
  const std::string good = WithoutIntegrityRecord(ReadHostFile(Out()));

  auto damaged = [&](const std::string& what, size_t at, char value) {
    std::string bytes = good;
    bytes[at] = value;
    const std::string path = tmp_.path + "/" + what + ".exe";
    WriteHostFile(path, bytes);
    return path;
  };
  const size_t stored = good.find(data);
  ASSERT_NE(stored, std::string::npos);
  const size_t misc = good.find("QUARIX-ZIP0");
  const size_t main = good.find("QUARIX-ZIP1");
  ASSERT_NE(misc, std::string::npos);
  ASSERT_NE(main, std::string::npos);
  const size_t bigData = good.find("big.txt", misc) + 7;  // no extra field follows
  ASSERT_LT(bigData, main);

  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {damaged("flipped", stored + 50, 'S'),
       "package 1 (Main): entry stored.txt is damaged (CRC mismatch)"},
      // Inside the deflated data of big.txt, right after its local header's name.
      {damaged("deflated", bigData + 10, static_cast<char>(good[bigData + 10] ^ 0x5A)),
       "package 0 (Misc): entry big.txt is damaged"},
      {damaged("count", main + 11,
               '3'),  // "QUARIX-ZIP12-" becomes "QUARIX-ZIP13-"
       "package 1 (Main): the segment declares 3 entries, the archive has 2"},
      {damaged("marker", main + 9, 'Q'), "package 1 (Main) has no archive marker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    r = RunProgram({Pack(), "verify", c.file});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No change of one byte in big.txt's deflated data passes unless the data still inflates to the
  // same bytes, also where the data then ends early or late (which the library's own CRC check
  // does not see).
  const size_t local = good.rfind("PK\x03\x04", bigData);
  ASSERT_NE(local, std::string::npos);
  const size_t compressed = static_cast<unsigned char>(good[local + 18]) |
                            static_cast<unsigned char>(good[local + 19]) << 8;
  const std::string& original = big;
  int changed = 0;
  for (size_t at = bigData; at < bigData + compressed; ++at) {
    std::string data = good.substr(bigData, compressed);
    data[at - bigData] = static_cast<char>(data[at - bigData] ^ 0x10);
    // A change that still gives the file's bytes first (a reader stops at the declared size)
    // does not reach the file.
    if (RawInflate(data).compare(0, original.size(), original) == 0) continue;
    ++changed;
    r = RunProgram({Pack(), "verify", damaged("each", at, static_cast<char>(good[at] ^ 0x10))});
    EXPECT_EQ(r.exitCode, 1) << "byte " << at - bigData << ": " << r.out;
  }
  EXPECT_GT(changed, 0);
}

// Given a key pair made by keygen, an installer signed with it should verify with and without
// --key and name the key by its fingerprint in verify and header; another key, an unsigned
// installer, one without a record and a damaged one should fail verify --key; keygen should never
// replace a key, and build --sign should refuse what is no private key without writing a file.
TEST_F(PackTest, KeysSignAndVerify) {
  const std::string key = tmp_.path + "/maker";
  const std::string other = tmp_.path + "/other";
  RunResult r = RunProgram({Pack(), "keygen", key});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const size_t at = r.out.find("fingerprint: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string print = r.out.substr(at + 13, 32);
  ASSERT_EQ(RunProgram({Pack(), "keygen", other}).exitCode, 0);
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string pub = ReadHostFile(key + ".pub");
  EXPECT_EQ(pub.size(), 8 + 64 + 7u) << pub;
  EXPECT_EQ(pub.rfind("ed25519 ", 0), 0u) << pub;
  EXPECT_EQ(pub.substr(72), " maker\n") << pub;
  const std::string secret = ReadHostFile(key);
  EXPECT_EQ(secret.rfind("ed25519-private ", 0), 0u);
  EXPECT_EQ(secret.size(), 16 + 64 + 1u);

  // Never replaced: neither the key nor its public half.
  r = RunProgram({Pack(), "keygen", key});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
  EXPECT_EQ(ReadHostFile(key), secret);
  fs::rename(key + ".pub", tmp_.path + "/kept.pub");
  EXPECT_EQ(RunProgram({Pack(), "keygen", key}).exitCode, 1);
  EXPECT_EQ(ReadHostFile(key), secret);
  EXPECT_FALSE(fs::exists(key + ".pub"));
  fs::rename(tmp_.path + "/kept.pub", key + ".pub");

  WriteHostFile(tmp_.path + "/manifest.toml", std::string(kBase) + kPackage);
  auto build = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> argv = {Pack(), "build", tmp_.path + "/manifest.toml", "-o",
                                     tmp_.path + "/" + name};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProgram(argv);
  };
  ASSERT_EQ(build("signed.exe", {"--sign", key}).exitCode, 0);
  ASSERT_EQ(build("plain.exe", {}).exitCode, 0);
  const std::string signedExe = tmp_.path + "/signed.exe";
  const std::string plainExe = tmp_.path + "/plain.exe";
  std::string damaged = ReadHostFile(signedExe);
  damaged[damaged.size() - 30] ^= 0x01;
  WriteHostFile(tmp_.path + "/damaged.exe", damaged);
  WriteHostFile(tmp_.path + "/old.exe", WithoutIntegrityRecord(ReadHostFile(plainExe)));

  struct Case {
    std::string file;
    std::string key;  // empty: no --key
    int exitCode;
    std::string out;  // found in the standard output
    std::string err;  // found in the standard error
  } cases[] = {
      {signedExe, "", 0, "signed by: ed25519 key " + print + "\n", ""},
      {signedExe, key + ".pub", 0, "the key of " + key + ".pub\n", ""},
      {signedExe, other + ".pub", 1, "signed by: ed25519 key " + print,
       "signed by key " + print + ", not by the key of " + other + ".pub"},
      {plainExe, "", 0, "integrity: crc64 digest of", ""},
      {plainExe, key + ".pub", 1, "signature: none\n", "not signed, so not by the key of"},
      {tmp_.path + "/old.exe", "", 0, "integrity: none (built without an integrity record)\n", ""},
      {tmp_.path + "/old.exe", key + ".pub", 1, "", "not signed (no integrity record)"},
      {tmp_.path + "/damaged.exe", key + ".pub", 1, "", "the payload is damaged"},
      {signedExe, tmp_.path + "/manifest.toml", 1, "", "is not a public key file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " --key " + c.key);
    std::vector<std::string> argv = {Pack(), "verify", c.file};
    if (!c.key.empty()) argv.insert(argv.end(), {"--key", c.key});
    r = RunProgram(argv);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(": OK\n") != std::string::npos, c.exitCode == 0) << r.out;
  }
  r = RunProgram({Pack(), "header", signedExe});
  EXPECT_NE(r.out.find("integrity: sha256pieces digest of "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("signature: ed25519 key " + print + "\n"), std::string::npos) << r.out;

  for (const std::string& notAKey : {key + ".pub", tmp_.path + "/missing"}) {
    r = build("refused.exe", {"--sign", notAKey});
    EXPECT_EQ(r.exitCode, 1) << notAKey;
    EXPECT_FALSE(fs::exists(tmp_.path + "/refused.exe"));
  }
  for (const auto& entry : fs::directory_iterator(tmp_.path)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("refused"), std::string::npos) << "a refused build left " << name;
    EXPECT_EQ(name.find(".body"), std::string::npos) << "a build left " << name;
  }
}

TEST_F(PackTest, ReadingSomethingThatIsNoInstaller) {
  WriteHostFile(tmp_.path + "/plain.bin", std::string(5000, 'p'));
  for (const char* command : {"header", "list", "verify"}) {
    RunResult r = RunProgram({Pack(), command, tmp_.path + "/plain.bin"});
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_NE(r.err.find("no installer header found"), std::string::npos) << r.err;
  }
  RunResult r = RunProgram({Pack(), "header", tmp_.path + "/missing.exe"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot open"), std::string::npos);
}

// Given the demo product, the build's demo installer should verify and carry its header.
TEST_F(PackTest, DemoInstaller) {
  const std::string demo = BuildDir() + "/demo/vorn-setup.exe";
  ASSERT_TRUE(HostFileExists(demo));
  RunResult r = RunProgram({Pack(), "verify", demo});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = RunProgram({Pack(), "header", demo});
  EXPECT_NE(r.out.find("package 1: QEB Main Package\n"), std::string::npos) << r.out;
  r = RunProgram({Pack(), "list", demo});
  for (const char* entry : {"driver.tab", "license.txt", "USERDIR/disk/setup.cmd",
                            "USERDIR/UNINSTAL.EXE", "os2/drivers/vorn/graphics.bpd"}) {
    EXPECT_NE(r.out.find(std::string("  ") + entry + "\n"), std::string::npos) << entry;
  }
}

}  // namespace
}  // namespace quarix::testing
