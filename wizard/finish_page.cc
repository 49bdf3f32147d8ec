/*
 * Turns the state at the end of a run into the finish page's texts. EndOfRun sorts the run into
 * one of four outcomes using runEndedFinished, installPhase and cancelRequested. FinishPageTexts
 * picks a title, an outcome sentence and a restart note that still hold %PRODUCT%. ShowRunOutcome
 * expands those placeholders and writes only the non-empty texts into the page's controls.
 */
#include "wizard/finish_page.h"

#include "core/variables.h"
#include "resources/control_ids.h"

namespace quarix {

namespace {

// What became of the files the run had copied.
std::string CopiedFiles(bool cleanedUp, uint32_t filesLeft) {
  // Without cleanup, the copied files remain, whatever filesLeft says.
  if (!cleanedUp) {
    return " The files it had already copied are still on your computer; the install log records "
           "them for the uninstaller.";
  }
  if (filesLeft == 0) return " The files it had already copied have been removed.";
  const std::string count = std::to_string(filesLeft);
  // The leading space is there because the text is appended to a sentence. For example, 3 gives "
  // 3 files it had already copied could not be removed; ..." and 1 gives the singular form.
  return filesLeft == 1 ? " 1 file it had already copied could not be removed; the install log "
                          "records it for the uninstaller."
                        : " " + count +
                              " files it had already copied could not be removed; the install "
                              "log records them for the uninstaller.";
}

// After a run that did not finish, neither the setup command nor the CONFIG.SYS edit has run.
constexpr char kNoRestartNeeded[] =
    "The display driver was not changed, so the system does not need to be restarted.";

}  // namespace

RunEnd EndOfRun(const InstallState& state) {
  if (state.runEndedFinished) {
    // For example, a run that ended normally but whose phase is not kFinished counts as
    // kIncomplete.
    return state.installPhase == InstallPhase::kFinished ? RunEnd::kFinished : RunEnd::kIncomplete;
  }
  return state.cancelRequested ? RunEnd::kCancelled : RunEnd::kFailed;
}

FinishTexts FinishPageTexts(RunEnd end, bool cleanedUp, uint32_t filesLeft) {
  switch (end) {
    case RunEnd::kFinished:
      // All three texts are empty, so ShowRunOutcome changes no control and the page keeps the
      // text it was given.
      return {};
    case RunEnd::kIncomplete:
      return {"%PRODUCT% Installation Incomplete",
              "%PRODUCT% has been installed on your computer, but not completely: the messages "
              "shown during the installation say what is missing.",
              ""};
    case RunEnd::kCancelled:
      return {"%PRODUCT% Installation Cancelled",
              "The installation of %PRODUCT% was cancelled." + CopiedFiles(cleanedUp, filesLeft),
              kNoRestartNeeded};
    case RunEnd::kFailed:
      return {"%PRODUCT% Installation Failed",
              "The installation of %PRODUCT% failed; the message shown during the installation "
              "says why." +
                  CopiedFiles(cleanedUp, filesLeft),
              kNoRestartNeeded};
  }
  // Reached only for a value outside the four enumerators: no control is changed.
  return {};
}

void ShowRunOutcome(const InstallState& s, pm::HWND page) {
  const FinishTexts texts = FinishPageTexts(EndOfRun(s), s.cleanupDone, s.filesLeftByCleanup);
  for (const auto& [id, text] : {std::pair{kPageTitle, &texts.title},
                                 {kLeadText, &texts.outcome},
                                 {kNoteText, &texts.restart}}) {
    // Empty texts are skipped, so the incomplete outcome's empty restart note leaves that control
    // as it was.
    if (!text->empty()) pm::WinSetDlgItemText(page, id, ExpandVariables(s, *text).c_str());
  }
}

}  // namespace quarix
