#include "tools/uninstall/undo_section.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/text.h"
#include "testing/machine.h"

namespace quarix {
namespace {

using platform::Os;
using quarix::testing::ScopedMachine;

// One line per step: "done", "gone", "kept" or "left", then the text.
std::string Describe(const UndoReport& report) {
  static const char* const outcomes[] = {"done", "gone", "kept", "left"};
  std::string out;
  for (const UndoStep& step : report.steps) {
    out += std::string(outcomes[static_cast<int>(step.outcome)]) + " " + step.text + "\n";
  }
  return out;
}

// The log of a machine: sections of records given one a line ("---" starts the next section).
InstallLogContents Log(const std::string& records) {
  std::string text = "[P]\r\n<Version>,1\r\n<Start>\r\n";
  int sections = 1;
  for (size_t start = 0, end; start < records.size(); start = end + 1) {
    end = records.find('\n', start);
    const std::string line = records.substr(start, end - start);
    text += line == "---" ? "<End>\r\n[P" + std::to_string(++sections) + "]\r\n<Version>,1\r\n" +
                                "<Start>\r\n"
                          : line + "\r\n";
  }
  InstallLogContents log;
  LogDamage damage;
  EXPECT_TRUE(ParseInstallLog(text, &log, &damage)) << damage.line << ": " << damage.reason;
  return log;
}

// Deleting one file gives a sharing violation, as for a program that runs.
class BusyFile : public platform::EnvWrapper {
 public:
  explicit BusyFile(std::string path) : path_(std::move(path)) {}
  platform::ApiRet DeleteFile(const std::string& path) override {
    if (platform::EqualsIgnoringCase(path, path_)) return platform::ERROR_SHARING_VIOLATION;
    return EnvWrapper::DeleteFile(path);
  }

 private:
  std::string path_;
};

struct FileCase {
  const char* name;
  void (*prepare)(const ScopedMachine& m);  // after the section's files were written
  std::string steps;                        // Describe() of the report
  const char* busy = nullptr;               // a file that is in use
};

// Given a section's files on a machine and what happened to them since, the files should be deleted
// last first and the folders removed deepest first; what cannot go is left with the reason, what
// was gone is noted, and a folder that holds only another installation's files is kept.
TEST(UndoSection, FilesAndFolders) {
  const std::string records =
      "<NewDir>,C:\\VORN\n<FileInst>,C:\\VORN\\a.txt\n<NewDir>,C:\\VORN\\sub\n"
      "<FileInst>,C:\\VORN\\sub\\b.txt\n<FileInst>,C:\\VORN\\c.txt\n";
  const FileCase cases[] = {
      {"everything goes", [](const ScopedMachine&) {},
       "done deleted C:\\VORN\\c.txt\ndone deleted C:\\VORN\\sub\\b.txt\n"
       "done deleted C:\\VORN\\a.txt\ndone removed folder C:\\VORN\\sub\n"
       "done removed folder C:\\VORN\n"},
      {"read-only, gone, and the user's",
       [](const ScopedMachine& m) {
         ASSERT_EQ(Os().SetReadOnly("C:\\VORN\\a.txt", true), platform::NO_ERROR);
         std::filesystem::remove(m.Host("C/VORN/c.txt"));
         m.Write("C/VORN/sub/mine.txt", "the user's");
       },
       "gone C:\\VORN\\c.txt is gone already\ndone deleted C:\\VORN\\sub\\b.txt\n"
       "left C:\\VORN\\a.txt stays: it is read-only\n"
       "left folder C:\\VORN\\sub stays: it holds what the installation did not write "
       "(mine.txt)\n"
       "left folder C:\\VORN stays: it holds what the installation did not write (sub)\n"},
      {"in use", [](const ScopedMachine&) {},
       "done deleted C:\\VORN\\c.txt\nleft C:\\VORN\\sub\\b.txt stays: it is in use\n"
       "done deleted C:\\VORN\\a.txt\n"
       "left folder C:\\VORN\\sub stays: it still holds what could not be removed (b.txt)\n"
       "left folder C:\\VORN stays: it still holds what could not be removed (sub)\n",
       "c:\\vorn\\SUB\\b.txt"},
      {"a folder now where a file was",
       [](const ScopedMachine& m) {
         std::filesystem::remove(m.Host("C/VORN/c.txt"));
         m.MakeFolder("C/VORN/c.txt");
       },
       "left C:\\VORN\\c.txt stays: it is a folder now\ndone deleted C:\\VORN\\sub\\b.txt\n"
       "done deleted C:\\VORN\\a.txt\ndone removed folder C:\\VORN\\sub\n"
       "left folder C:\\VORN stays: it still holds what could not be removed (c.txt)\n"},
      {"a folder that is the current directory",
       [](const ScopedMachine&) { ASSERT_EQ(Os().SetCurrentDir("C:\\VORN\\SUB"), 0u); },
       "done deleted C:\\VORN\\c.txt\ndone deleted C:\\VORN\\sub\\b.txt\n"
       "done deleted C:\\VORN\\a.txt\nleft folder C:\\VORN\\sub stays: it is a current directory\n"
       "left folder C:\\VORN stays: it still holds what could not be removed (sub)\n"},
  };
  for (const FileCase& c : cases) {
    for (const bool dryRun : {true, false}) {
      ScopedMachine machine;
      for (const char* file : {"C/VORN/a.txt", "C/VORN/sub/b.txt", "C/VORN/c.txt"}) {
        machine.Write(file, "x");
      }
      c.prepare(machine);
      BusyFile busy(c.busy ? c.busy : "");
      std::optional<platform::ScopedEnv> scope;
      if (c.busy) scope.emplace(&busy);
      const InstallLogContents log = Log(records);
      const UndoReport report = UndoSection(log, log.sections[0], dryRun);
      std::string expected = c.steps;
      if (dryRun) {
        // The dry run foresees all but a file in use, which only the delete finds out.
        if (c.busy) continue;
        for (const auto& [did, would] :
             {std::pair<std::string, std::string>{"deleted ", "would delete "},
              {"removed folder ", "would remove folder "}}) {
          for (size_t at = expected.find(did); at != std::string::npos;
               at = expected.find(did, at + would.size())) {
            expected.replace(at, did.size(), would);
          }
        }
        // Nor does it try a current directory.
        const std::string current = "left folder C:\\VORN\\sub stays: it is a current directory\n";
        if (expected.find(current) != std::string::npos) continue;
      }
      EXPECT_EQ(Describe(report), expected) << c.name << (dryRun ? ", dry run" : "");
      EXPECT_EQ(machine.Exists("C/VORN/a.txt"),
                dryRun || c.steps.find("a.txt stays") != std::string::npos)
          << c.name;
    }
  }
}

// Given a folder that holds another installation's files, it should be kept without counting as
// left, as long as that installation is not undone itself.
TEST(UndoSection, FolderOfAnotherInstallation) {
  for (const bool otherUndone : {false, true}) {
    ScopedMachine machine;
    machine.Write("C/VORN/mine.txt", "x");
    machine.Write("C/VORN/theirs.txt", "x");
    InstallLogContents log =
        Log("<FileInst>,C:\\VORN\\theirs.txt\n---\n<FileInst>,C:\\VORN\\mine.txt\n");
    log.sections[0].undone = otherUndone;
    const UndoReport report = UndoSection(log, log.sections[1], false);
    EXPECT_EQ(Describe(report),
              std::string("done deleted C:\\VORN\\mine.txt\n") +
                  (otherUndone ? "left folder C:\\VORN stays: it holds what the installation did "
                                 "not write (theirs.txt)\n"
                               : "kept folder C:\\VORN stays: it holds files of section 1 (P 1)\n"))
        << otherUndone;
  }
}

// Given the desktop objects a section records and what became of them, each should be destroyed by
// its object ID, contents before their folder; the system's objects never, and what cannot be
// found or holds other objects is left.
TEST(UndoSection, DesktopObjects) {
  for (const bool dryRun : {true, false}) {
    ScopedMachine machine;
    platform::Env& os = Os();
    ASSERT_NE(os.CreateObject("WPFolder", "Box", ";OBJECTID=<BOX>", "<WP_DESKTOP>", 2), 0u);
    ASSERT_NE(os.CreateObject("WPProgram", "Prog", "EXENAME=x;OBJECTID=<PROG>", "<BOX>", 2), 0u);
    ASSERT_NE(os.CreateObject("WPProgram", "Plain", "EXENAME=x", "<BOX>", 2), 0u);
    ASSERT_NE(os.CreateObject("WPFolder", "Empty", "OBJECTID=<EMPTY>", "<WP_DESKTOP>", 2), 0u);
    const InstallLogContents log =
        Log("<WPSFolderAdd>,Box,,<WP_DESKTOP>,<BOX>,\n<WPSFolderAdd>,Empty,,<WP_DESKTOP>,<EMPTY>,\n"
            "<WPSProgramAdd>,Prog,x,,<BOX>,<PROG>,\n<WPSProgramAdd>,Plain,x,,<BOX>,,\n"
            "<WPSShadowAdd>,Gone,<WP_SYSTEM>,<BOX>,<GONE>\n"
            "<WPSObjectAdd>,System,WPSystem,<WP_CONFIG>,<WP_SYSTEM>,ICON=x;\n"
            "<WPSObjectAdd>,No class,,<BOX>,<NOCLASS>,\n<WPSObjectAdd>,,,,,\n");
    const UndoReport report = UndoSection(log, log.sections[0], dryRun);
    const std::string destroy = dryRun ? "would destroy" : "destroyed";
    EXPECT_EQ(Describe(report),
              "kept desktop object <WP_SYSTEM> stays: it is the system's\n"
              "gone desktop object <GONE> (\"Gone\") is gone already\n"
              "left desktop object \"Plain\" of line 7 stays: it has no object ID to find it by\n"
              "done " +
                  destroy +
                  " desktop object <PROG> (\"Prog\")\n"
                  "done " +
                  destroy + " desktop object <EMPTY> (\"Empty\")\n" +
                  (dryRun ? "done would destroy desktop object <BOX> (\"Box\")\n"
                          : "left desktop object <BOX> (\"Box\") stays: it still holds other "
                            "objects\n"))
        << dryRun;
    EXPECT_EQ(os.QueryObject("<PROG>") != 0, dryRun);
    EXPECT_EQ(os.QueryObject("<EMPTY>") != 0, dryRun);
    EXPECT_NE(os.QueryObject("<BOX>"), 0u);
    EXPECT_NE(os.QueryObject("<WP_SYSTEM>"), 0u);
  }
}

}  // namespace
}  // namespace quarix
