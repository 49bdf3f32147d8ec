// The person's choices written down as a response file (core/response_file.h) when the wizard ends
// on its finish page after a finished installation, for "/U /R:file" to install other machines the
// same way: the directory the files went to (Target), whether the setup command ran
// (ActivateDriver), and whether Finish restarts the system (Reboot).
//
// Asked for with "/W:file" (choicesFile). Wizard thread.
#ifndef QUARIX_WIZARD_CHOICES_RECORD_H_
#define QUARIX_WIZARD_CHOICES_RECORD_H_

#include <string>

#include "core/exit_codes.h"
#include "core/install_context.h"

namespace quarix {

// The response file's text for the install state's choices, with `reboot` as the restart choice.
std::string ChoicesText(const InstallState& state, bool reboot);

// The wizard leaves its finish page (Finish, with `reboot` the restart choice; or the page's close,
// which never restarts). Writes ctx's choicesFile when it is set and the run finished
// (RunEnd::kFinished): ExitCode::kNormal then, or when nothing is to be written; ExitCode::kSystem
// after a message that names the file and why, when it could not be written.
ExitCode RecordChoices(InstallContext& ctx, bool reboot);

}  // namespace quarix

#endif  // QUARIX_WIZARD_CHOICES_RECORD_H_
