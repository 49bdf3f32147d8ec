/*
 * Checks ParseInstallLog on logs the writers produce and on logs they could not produce, and
 * checks ReadInstallLogText against a simulated machine. The good cases compare a compact
 * rendering of each parse made by Describe. The damage cases compare the reported line and reason
 * exactly, so changing the wording of a message breaks them.
 */
#include "core/install_log_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/machine.h"

namespace quarix {
namespace {

const char kHead[] = "[Marowin VORN Graphics]\r\n<Version>,3.0\r\n<Start>\r\n";

// One line per section: number, header line, product, version, how it ended, then each record as
// line:tag-index:fields joined by "|".
std::string Describe(const InstallLogContents& log) {
  std::string out;
  for (const LogSection& s : log.sections) {
    // Each section renders as number@headerline, followed by its flags. "incomplete" appears only
    // when complete() is false, so an unattended section without an end shows "open" but not
    // "incomplete".
    out += std::to_string(s.number) + "@" + std::to_string(s.line) + " " + s.product + " " +
           s.version + (s.unattended ? " unattended" : "") +
           (s.end == SectionEnd::kEnd       ? " <End>"
            : s.end == SectionEnd::kRemoved ? " <Removed>"
                                            : " open") +
           (s.complete() ? "" : " incomplete") + (s.undone ? " undone" : "") + ":";
    for (const LogRecord& r : s.records) {
      // A tag shows as its LogTag index in declaration order. 0 and 1 are kNewDir and kFileInst, 2
      // to 5 are the desktop objects, 6 and 7 are the CONFIG.SYS records, and 8 to 12 are
      // kFileRemoved, kKeeping, kFileKept, kFilePutBack and kDirMade. Reordering the enum changes
      // every expected string.
      out += " " + std::to_string(r.line) + ":" + std::to_string(static_cast<int>(r.tag));
      for (const std::string& f : r.fields) out += "|" + f;
    }
    out += "\n";
  }
  if (log.cutLine != 0) out += "cut " + std::to_string(log.cutLine) + "\n";
  return out;
}

struct GoodCase {
  const char* name;
  std::string log;
  std::string expected;  // Describe()
};

// Given logs the writers produce, the reader should give each section its records, whole fields
// (commas inside paths and CONFIG.SYS lines included), how it ended and whether it was undone.
TEST(ParseInstallLog, ReadsWhatTheWritersWrite) {
  const GoodCase cases[] = {
      {"empty log", "", ""},
      {"wizard section",
       std::string(kHead) +
           "<NewDir>,C:\\VORN\r\n<FileInst>,C:\\VORN\\a,b.txt\r\n"
           "<WPSFolderAdd>,T,,<WP_DESKTOP>,<F>,OPEN=NO;\r\n<WPSProgramAdd>,P,x.exe,,<F>,<P>,\r\n"
           "<WPSShadowAdd>,S,<WP_SYSTEM>,<F>,<S>\r\n<WPSObjectAdd>,U,WPUrl,<F>,<U>,URL=x;\r\n"
           "<CFRemLine>,C:\\CONFIG.SYS,SET A=1,2\r\n<CFAddLine>,C:\\CONFIG.SYS,\r\n<End>\r\n",
       "1@1 Marowin VORN Graphics 3.0 <End>: 4:0|C:\\VORN 5:1|C:\\VORN\\a,b.txt "
       "6:2|T||<WP_DESKTOP>|<F>|OPEN=NO; 7:3|P|x.exe||<F>|<P>| 8:4|S|<WP_SYSTEM>|<F>|<S> "
       "9:5|U|WPUrl|<F>|<U>|URL=x; 10:6|C:\\CONFIG.SYS|SET A=1,2 11:7|C:\\CONFIG.SYS|\n"},
      {"unattended, removed, open, and marks",
       "[A]\r\n<Version>,1\r\n<Start>\r\n<Unattended>\r\n<FileInst>,C:\\a\r\n"
       "[B]\r\n<Version>,\r\n<Start>\r\n<FileInst>,C:\\b\r\n<Removed>\r\n<End>\r\n"
       "<Uninstalled>,2\r\n[C]\r\n<Version>,2\r\n<Start>\r\n<Uninstalled>,1\r\n"
       "<NewDir>,os2\\drivers\r\n",
       "1@1 A 1 unattended open undone: 5:1|C:\\a\n2@6 B  <Removed> undone: 9:1|C:\\b\n"
       "3@13 C 2 open incomplete: 17:0|os2\\drivers\n"},
      {"a file deleted again after its data failed",
       std::string(kHead) + "<FileInst>,C:\\VORN\\a,b.txt\r\n<FileRemoved>,C:\\VORN\\a,b.txt\r\n",
       "1@1 Marowin VORN Graphics 3.0 open incomplete: 4:1|C:\\VORN\\a,b.txt "
       "5:8|C:\\VORN\\a,b.txt\n"},
      {"a run that keeps what it replaces",
       std::string(kHead) + "<Keeping>,6A1F-2C-1\r\n<DirMade>,C:\\VORN\r\n<NewDir>,C:\\VORN\r\n"
                            "<FileKept>,C:\\VORN\\a,b.txt,6A1F-2C-1.1,0A1B2C3D,120\r\n"
                            "<FileInst>,C:\\VORN\\a,b.txt\r\n<FileRemoved>,C:\\VORN\\a,b.txt\r\n"
                            "<FilePutBack>,C:\\VORN\\a,b.txt\r\n<End>\r\n",
       "1@1 Marowin VORN Graphics 3.0 <End>: 4:9|6A1F-2C-1 5:12|C:\\VORN 6:0|C:\\VORN "
       "7:10|C:\\VORN\\a,b.txt|6A1F-2C-1.1|0A1B2C3D|120 8:1|C:\\VORN\\a,b.txt "
       "9:8|C:\\VORN\\a,b.txt 10:11|C:\\VORN\\a,b.txt\n"},
      {"bare line feeds", "[P]\n<Version>,1\n<Start>\n<FileInst>,C:\\x\n<End>\n",
       "1@1 P 1 <End>: 4:1|C:\\x\n"},
      {"a last line cut by a failed write is set aside",
       std::string(kHead) + "<FileInst>,C:\\whole\r\n<FileInst>,C:\\cu",
       "1@1 Marowin VORN Graphics 3.0 open incomplete: 4:1|C:\\whole\ncut 5\n"},
      {"a header cut by a failed write", "[P]\r\n<Version>,1\r\n<Sta",
       "1@1 P 1 open incomplete:\ncut 3\n"},
      {"a removed section cut before its end", std::string(kHead) + "<Removed>\r\n<En",
       "1@1 Marowin VORN Graphics 3.0 open incomplete:\ncut 5\n"},
  };
  // ASSERT_TRUE ends the test at the first log that fails to parse and prints its damage, since
  // Describe of a failed parse would mean nothing.
  for (const GoodCase& c : cases) {
    InstallLogContents log;
    LogDamage damage;
    ASSERT_TRUE(ParseInstallLog(c.log, &log, &damage))
        << c.name << ": line " << damage.line << ": " << damage.reason;
    EXPECT_EQ(Describe(log), c.expected) << c.name;
  }
}

struct DamageCase {
  const char* name;
  std::string log;
  int line;
  const char* reason;
};

// Given a log no writer could have produced, the reader should refuse it whole, naming the first
// damaged line and what is wrong with it.
TEST(ParseInstallLog, NamesTheDamagedLine) {
  const std::string head = kHead;
  const DamageCase cases[] = {
      {"record without its comma", head + "<FileInst>C:\\VORN\\a.txt\r\n", 4,
       "<FileInst> record without its comma"},
      {"section without <Start>", "[P]\r\n<Version>,1\r\n<FileInst>,C:\\a\r\n", 3,
       "the section of line 1 has no <Start> record"},
      {"section without <Version>", "[P]\r\n<Start>\r\n", 2,
       "the section of line 1 has no <Version> record"},
      {"version without comma", "[P]\r\n<Version>\r\n<Start>\r\n", 2,
       "<Version> record without its comma"},
      {"line of 20,000 characters", head + "<FileInst>,C:\\" + std::string(20000, 'x') + "\r\n", 4,
       "line of 20014 characters, longer than any record (16384)"},
      {"cut line of 20,000 characters", head + std::string(20000, 'x'), 4,
       "line longer than any record (16384)"},
      {"record before any section", "<FileInst>,C:\\a\r\n", 1, "record before the first section"},
      {"record after <End>", head + "<End>\r\n<FileInst>,C:\\a\r\n", 5,
       "record after the end of the section of line 1"},
      {"<Removed> without <End>", head + "<Removed>\r\n<FileInst>,C:\\a\r\n", 5,
       "<Removed> record not followed by <End>"},
      {"<Start> in the body", head + "<Start>\r\n", 4, "<Start> record outside a section header"},
      {"<Unattended> after records", head + "<FileInst>,C:\\a\r\n<Unattended>\r\n", 5,
       "<Unattended> record inside the section of line 1"},
      {"text after <End>", head + "<End>x\r\n", 4, "<End> record with text after its tag"},
      {"desktop record with too few fields", head + "<WPSShadowAdd>,S,<WP_SYSTEM>,<F>\r\n", 4,
       "<WPSShadowAdd> record with 3 fields instead of 4"},
      {"CONFIG.SYS record without its line", head + "<CFAddLine>,C:\\CONFIG.SYS\r\n", 4,
       "<CFAddLine> record without its file and line"},
      {"file record without a path", head + "<NewDir>,\r\n", 4, "<NewDir> record without a path"},
      {"removal record without a path", head + "<FileRemoved>,\r\n", 4,
       "<FileRemoved> record without a path"},
      {"kept record without its fields", head + "<FileKept>,C:\\a,N.1,0A1B2C3D\r\n", 4,
       "<FileKept> record with too few fields"},
      {"kept record without a path", head + "<FileKept>,,N.1,0A1B2C3D,5\r\n", 4,
       "<FileKept> record without a path"},
      {"kept record with an empty field", head + "<FileKept>,C:\\a,,0A1B2C3D,5\r\n", 4,
       "<FileKept> record with an empty field"},
      {"unknown record", head + "<FileGone>,C:\\a\r\n", 4, "unknown record <FileGone>"},
      {"not a record", head + "C:\\VORN\\a.txt\r\n", 4, "not a record of the install log"},
      {"empty line", head + "\r\n<End>\r\n", 4, "empty line"},
      {"header without bracket", "[P\r\n", 1, "section header without its closing \"]\""},
      {"header at the end", head + "<End>\r\n[Q]\r\n", 5,
       "the section of line 5 ends before its <Start> record"},
      {"mark of a later section", head + "<Uninstalled>,2\r\n", 4,
       "<Uninstalled> record names section 2, which does not come before it"},
      {"mark without number", head + "<Uninstalled>,x\r\n", 4,
       "<Uninstalled> record without a section number"},
      {"mark inside a header", "[P]\r\n<Uninstalled>,1\r\n", 2,
       "the section of line 1 has no <Version> record"},
  };
  // EXPECT keeps going after a mismatch, so every failing case is reported in one run.
  for (const DamageCase& c : cases) {
    InstallLogContents log;
    LogDamage damage;
    EXPECT_FALSE(ParseInstallLog(c.log, &log, &damage)) << c.name;
    EXPECT_EQ(damage.line, c.line) << c.name;
    EXPECT_EQ(damage.reason, c.reason) << c.name;
  }
}

// The file is read whole through the platform layer; a missing log says so by its code.
TEST(ReadInstallLogText, ReadsTheWholeFile) {
  quarix::testing::ScopedMachine machine;
  // Nothing has been written yet, and the test expects an absent file in an existing folder to
  // give ERROR_FILE_NOT_FOUND and an absent folder to give ERROR_PATH_NOT_FOUND.
  std::string text;
  EXPECT_EQ(ReadInstallLogText("C:\\OS2\\INSTALL\\QUARIX.LOG", &text),
            platform::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadInstallLogText("C:\\NONE\\QUARIX.LOG", &text), platform::ERROR_PATH_NOT_FOUND);
  // A line far over kMaxLogLineChars shows that reading applies no line limit; only
  // ParseInstallLog does.
  const std::string big = std::string(kHead) + std::string(40000, 'x') + "\r\n";
  machine.Write("C/OS2/INSTALL/QUARIX.LOG", big);
  // The lower-case path is expected to find the file written just above under its upper-case name.
  ASSERT_EQ(ReadInstallLogText("c:\\os2\\install\\quarix.log", &text), platform::NO_ERROR);
  EXPECT_EQ(text, big);
}

}  // namespace
}  // namespace quarix
