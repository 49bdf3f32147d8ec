/*
 * Runs the uninstall command from start to end: parses the options, loads the machine, takes the
 * installation lock unless only listing, reads and parses the log from the boot drive, then lists
 * its sections or picks one. For a real undo it opens the log for writing before UndoSection runs,
 * prints each step, appends the "uninstalled" record and turns the outcome into an exit code. Each
 * early failure prints one message on err and returns before anything is changed.
 */
#include "tools/uninstall/uninstall_command.h"

#include <optional>

#include "core/install_lock.h"
#include "core/install_log.h"
#include "core/install_log_reader.h"
#include "core/product.h"
#include "platform/env.h"
#include "platform/machine.h"
#include "platform/sysinfo.h"
#include "tools/uninstall/undo_section.h"

namespace quarix {

namespace {

// Printed after the message for an unknown or incomplete argument.
constexpr char kUsage[] =
    "usage: quarix-uninstall [--machine DIR] [--list] [--dry-run] [--section N]\n";

// Filled by ParseOptions; section is 1-based, as --list numbers the sections.
struct Options {
  std::optional<std::string> machine;
  bool list = false;
  bool dryRun = false;
  std::optional<int> section;
};

// False with a message on err for a bad command line.
bool ParseOptions(const std::vector<std::string>& args, Options* options, FILE* err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option that takes a value but comes last falls through to the unknown-or-incomplete
    // branch.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--list") {
      options->list = true;
    } else if (arg == "--dry-run") {
      options->dryRun = true;
    } else if (arg == "--machine" && hasValue) {
      options->machine = args[++i];
    } else if (arg == "--section" && hasValue) {
      const std::string& value = args[++i];
      int n = 0;
      // A non-digit, or a digit after n reached 100000, makes n negative, and it stays negative
      // because n * 10 + digit is at most -1 when n is at most -1. So "12" gives 12, "1x" gives
      // -1, and up to six digits are accepted.
      for (char c : value) n = c >= '0' && c <= '9' && n < 100000 ? n * 10 + (c - '0') : -1;
      if (value.empty() || n < 1) {
        std::fprintf(err, "quarix-uninstall: --section takes a section number from 1, not '%s'\n",
                     value.c_str());
        return false;
      }
      options->section = n;
    } else {
      std::fprintf(err, "quarix-uninstall: unknown or incomplete argument '%s'\n%s", arg.c_str(),
                   kUsage);
      return false;
    }
  }
  return true;
}

// The log of the machine: product::kLogPath on its boot drive.
std::string LogPath() {
  // Drive numbers count A as 1, as the arithmetic below shows: 3 gives 'A' + 2, that is C, which
  // replaces the first character of kLogPath.
  uint32_t boot = 3;
  platform::Os().QuerySysInfo(platform::QSV_BOOT_DRIVE, platform::QSV_BOOT_DRIVE, &boot, 1);
  std::string path = product::kLogPath;
  path[0] = static_cast<char>('A' + boot - 1);
  return path;
}

// Without an end record, the unattended flag picks the text.
const char* Ending(const LogSection& s) {
  if (s.end == SectionEnd::kEnd) return "<End>";
  if (s.end == SectionEnd::kRemoved) return "<Removed>";
  return s.unattended ? "unattended (no end record)" : "open (no end record)";
}

std::string Name(const LogSection& s) {
  return "section " + std::to_string(s.number) + " (" + s.product + " " + s.version + ")";
}

void PrintList(const InstallLogContents& log, FILE* out) {
  for (const LogSection& s : log.sections) {
    std::fprintf(out, "%3d  %s %s  %s%s\n", s.number, s.product.c_str(), s.version.c_str(),
                 Ending(s), s.undone ? ", undone" : "");
  }
}

// The section to undo; null after a message on err.
const LogSection* ChooseSection(const InstallLogContents& log, const Options& options,
                                const std::string& logPath, FILE* err) {
  if (options.section) {
    const int n = *options.section;
    // ParseOptions has already ensured n >= 1, so only the upper bound needs checking before
    // indexing n - 1.
    if (n > static_cast<int>(log.sections.size())) {
      std::fprintf(err, "quarix-uninstall: %s holds %zu section(s), not %d\n", logPath.c_str(),
                   log.sections.size(), n);
      return nullptr;
    }
    const LogSection& s = log.sections[static_cast<size_t>(n - 1)];
    // An explicit section may be incomplete, such as one still open; only an undone section is
    // refused.
    if (s.undone) {
      std::fprintf(err, "quarix-uninstall: %s was undone already\n", Name(s).c_str());
      return nullptr;
    }
    return &s;
  }
  // Searches from the newest section backwards. With sections 3 <Removed> and 4 open, section 3 is
  // chosen, because an open section is not complete.
  for (auto s = log.sections.rbegin(); s != log.sections.rend(); ++s) {
    if (s->complete() && !s->undone) return &*s;
  }
  std::fprintf(err, "quarix-uninstall: %s holds no complete installation that is not undone\n",
               logPath.c_str());
  return nullptr;
}

void PrintReport(const UndoReport& report, FILE* out) {
  for (const UndoStep& step : report.steps) {
    // Only steps that were left get the mark; steps that were gone or kept print plainly.
    const char* mark = step.outcome == Outcome::kLeft ? "left: " : "";
    std::fprintf(out, "  %s%s\n", mark, step.text.c_str());
  }
}

}  // namespace

int UninstallCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
  Options options;
  // A bad command line and a machine that cannot be loaded both end with 2, before any lock is
  // taken.
  if (!ParseOptions(args, &options, err)) return kUninstallNoSection;
  std::string error;
  const bool loaded = options.machine ? platform::UseMachine(*options.machine, &error)
                                      : platform::LoadCurrentMachine(&error);
  if (!loaded) {
    std::fprintf(err, "quarix-uninstall: %s\n", error.c_str());
    return kUninstallNoSection;
  }

  // One installation or uninstallation at a time: the log read here and the files and lines undone
  // must not be another run's work in progress. A list only reads, and shows such a run's section
  // as open.
  InstallLock lock;
  if (!options.list) {
    // The callback prints the waiting message and flushes it so that it shows even when out is
    // buffered.
    const platform::ApiRet rc = lock.Acquire([out] {
      std::fprintf(out, "%s\n", kWaitingForInstallation);
      std::fflush(out);
    });
    if (rc != platform::NO_ERROR) {
      std::fprintf(err,
                   "quarix-uninstall: the machine's installation lock cannot be had (error %u): "
                   "nothing was undone\n",
                   rc);
      return kUninstallLeft;
    }
  }

  const std::string logPath = LogPath();
  std::string text;
  if (const platform::ApiRet rc = ReadInstallLogText(logPath, &text); rc != platform::NO_ERROR) {
    // A missing log and an unreadable log get different messages but both end with 2.
    const bool missing =
        rc == platform::ERROR_FILE_NOT_FOUND || rc == platform::ERROR_PATH_NOT_FOUND;
    std::fprintf(err, "quarix-uninstall: %s %s\n", logPath.c_str(),
                 missing ? "does not exist: nothing was installed here"
                         : ("cannot be read (error " + std::to_string(rc) + ")").c_str());
    return kUninstallNoSection;
  }
  InstallLogContents log;
  LogDamage damage;
  // A damaged log stops the run with 3 before any section is chosen.
  if (!ParseInstallLog(text, &log, &damage)) {
    std::fprintf(err, "quarix-uninstall: %s is damaged at line %d: %s. Nothing was changed.\n",
                 logPath.c_str(), damage.line, damage.reason.c_str());
    return kUninstallDamaged;
  }
  // A line cut short by a failed write only adds a note; the run goes on without it.
  if (log.cutLine != 0) {
    std::fprintf(err,
                 "quarix-uninstall: note: line %d of %s was cut short by a write that failed; "
                 "it is not used\n",
                 log.cutLine, logPath.c_str());
  }
  if (options.list) {
    PrintList(log, out);
    return kUninstallDone;
  }
  const LogSection* section = ChooseSection(log, options, logPath, err);
  if (section == nullptr) return kUninstallNoSection;

  // The record of the undo must be possible before anything is undone.
  InstallLog record;
  // A dry run opens nothing, so the log is never written.
  if (!options.dryRun) {
    if (const platform::ApiRet rc = record.Open(logPath); rc != platform::NO_ERROR) {
      std::fprintf(err, "quarix-uninstall: %s cannot be written (error %u): nothing was undone\n",
                   logPath.c_str(), rc);
      return kUninstallLeft;
    }
  }
  std::fprintf(out, "%s %s, %s, from line %d of %s:\n",
               options.dryRun ? "Dry run, nothing is changed. Undoing" : "Undoing",
               Name(*section).c_str(), Ending(*section), section->line, logPath.c_str());
  const UndoReport report = UndoSection(log, *section, options.dryRun);
  PrintReport(report, out);

  bool marked = true;
  if (!options.dryRun) {
    marked = record.Write(kLogUninstalled, section->number);
    // Close runs even after a failed Write, because it is evaluated first in the &&, and its own
    // failure also counts.
    marked = record.Close() == platform::NO_ERROR && marked;
    if (!marked) {
      std::fprintf(err, "quarix-uninstall: %s could not record the undo: %s may be undone again\n",
                   logPath.c_str(), Name(*section).c_str());
    }
  }
  const size_t left = report.LeftCount();
  if (left == 0) {
    std::fprintf(out, "%s %s.\n", options.dryRun ? "Everything would be undone of" : "Undone:",
                 Name(*section).c_str());
  } else {
    std::fprintf(out, "%zu thing(s) %s, listed above with \"left:\".\n", left,
                 options.dryRun ? "would be left" : "were left");
  }
  // In a dry run marked stays true, so only the number of steps left decides between 0 and 1.
  return left == 0 && marked ? kUninstallDone : kUninstallLeft;
}

}  // namespace quarix
