/*
 * Undoes one install-log section into a single report: first its configuration-file edits, then
 * its desktop objects, then its files and folders. ConfigRecords groups the section's line records
 * by file, UndoConfigSysEdits works each file through, and Report turns each resulting step into
 * one sentence. For files and folders, the other sections still in force are collected so that
 * paths they share are not treated as this section's alone.
 */
#include "tools/uninstall/undo_section.h"

#include <string>
#include <utility>
#include <vector>

#include "actions/config_sys_undo.h"
#include "tools/uninstall/section_paths.h"
#include "tools/uninstall/undo_desktop.h"
#include "tools/uninstall/undo_files.h"

namespace quarix {

namespace {

// Three kinds count as done and four as left, and each left step makes the program end with exit
// code 1.
void Report(const std::string& file, const ConfigSysUndoStep& step, UndoReport* report) {
  const std::string quoted = "\"" + step.line + "\"";
  switch (step.kind) {
    case ConfigSysUndoStep::kTakenOut:
      report->Add(Outcome::kDone,
                  report->Verb("took ", "would take ") + quoted + " out of " + file);
      break;
    case ConfigSysUndoStep::kPutBack:
      report->Add(Outcome::kDone, report->Verb("put ", "would put ") + quoted + " back into " +
                                      file + " where the added line stood");
      break;
    case ConfigSysUndoStep::kAppended:
      report->Add(Outcome::kDone,
                  report->Verb("put ", "would put ") + quoted + " back at the end of " + file);
      break;
    case ConfigSysUndoStep::kNotFound:
      report->Add(Outcome::kLeft, file + " no longer holds the line the installation put in, " +
                                      quoted + " (it was changed or taken out since)");
      break;
    case ConfigSysUndoStep::kNotRead:
      report->Add(Outcome::kLeft, file + " cannot be read (missing, or longer than the editor " +
                                      "reads): its lines stay as they are");
      break;
    case ConfigSysUndoStep::kNotWritten:
      report->Add(Outcome::kLeft, file + " cannot be written (read-only, or the disk is full): " +
                                      "its lines stay as they are");
      break;
    case ConfigSysUndoStep::kNotLocked:
      report->Add(Outcome::kLeft,
                  file + " could not be locked for editing: its lines stay as " + "they are");
      break;
  }
}

// Each configuration file's records, files in the order the log first names them.
std::vector<std::pair<std::string, std::vector<ConfigSysRecord>>> ConfigRecords(
    const LogSection& section) {
  std::vector<std::pair<std::string, std::vector<ConfigSysRecord>>> files;
  for (const LogRecord& record : section.records) {
    // fields[0] names the file and fields[1] the line; the bool records whether the line was added
    // rather than removed.
    if (record.tag != LogTag::kRemLine && record.tag != LogTag::kAddLine) continue;
    auto file = files.begin();
    while (file != files.end() && file->first != record.fields[0]) ++file;
    // Appending keeps first-named order: records for A, B, A give A with the first and third
    // records, then B with the second.
    if (file == files.end()) file = files.insert(files.end(), {record.fields[0], {}});
    file->second.push_back({record.tag == LogTag::kAddLine, record.fields[1]});
  }
  return files;
}

}  // namespace

UndoReport UndoSection(const InstallLogContents& log, const LogSection& section, bool dryRun) {
  UndoReport report;
  report.dryRun = dryRun;
  for (const auto& [file, records] : ConfigRecords(section)) {
    std::vector<ConfigSysUndoStep> steps;
    UndoConfigSysEdits(file, records, dryRun, &steps);
    for (const ConfigSysUndoStep& step : steps) Report(file, step, &report);
  }
  UndoDesktopObjects(section, &report);
  // Leaving this section out means its own files and folders never count as another
  // installation's.
  UndoFilesAndFolders(PathsOf(section), OtherInstallationsOf(log, section.number), section.number,
                      &report);
  return report;
}

}  // namespace quarix
