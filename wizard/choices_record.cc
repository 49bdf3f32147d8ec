/*
 * Turns the wizard's choices into response-file text and writes it to the chosen choices file:
 * RecordChoices decides whether to write, while ChoicesText builds the target, driver and reboot
 * answers plus a comment naming the file.
 */
#include "wizard/choices_record.h"

#include "core/exit_codes.h"
#include "core/file_error_text.h"
#include "core/messages.h"
#include "core/response_file.h"
#include "wizard/finish_page.h"

namespace quarix {

std::string ChoicesText(const InstallState& state, bool reboot) {
  Responses responses;
  responses.target = state.userPath;
  responses.activateDriver = state.runSetup.load();
  responses.reboot = reboot;
  const std::string comment = state.header.productName + " " + state.header.version +
                              ": the choices made in the wizard.\nInstall the same way with /U "
                              "/R:" +
                              state.choicesFile;
  return FormatResponses(responses, comment);
}

ExitCode RecordChoices(InstallContext& ctx, bool reboot) {
  const InstallState& s = ctx.state;
  // Writes only when a choices file was named and the run reached its finished end; otherwise it
  // exits normally without touching any file.
  if (s.choicesFile.empty() || EndOfRun(s) != RunEnd::kFinished) return ExitCode::kNormal;
  const platform::ApiRet rc = WriteResponseFile(s.choicesFile, ChoicesText(s, reboot));
  if (rc == platform::NO_ERROR) return ExitCode::kNormal;
  // A failed write is reported with the file's error text and turns the exit code into kSystem.
  ShowMessage(ctx, "The choices could not be written to the response file %s: %s.",
              s.choicesFile.c_str(), FileErrorText(rc).c_str());
  return ExitCode::kSystem;
}

}  // namespace quarix
