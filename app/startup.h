// The program entry: run mode, system checks, own executable, header, boot drive, free space, FTP
// probe, then the unattended sequence or the wizard loop.
#ifndef QUARIX_APP_STARTUP_H_
#define QUARIX_APP_STARTUP_H_

#include <cstdint>

#include "core/free_space.h"  // QueryFreeMegabytes, for the free-space rule
#include "core/install_context.h"

namespace quarix {

// Runs the installer on ctx (the process's one context) and returns the exit code the process ends
// with (core/exit_codes.h): 0 at the normal end of either mode, 1 to 4 when it cannot go on, 7 when
// the payload does not pass its check (core/payload_check.h; made after the header is read and
// before anything is written), each after its message.
int InstallerMain(InstallContext& ctx, int argc, char** argv);

// Bits 0-7 the version byte of SYSLEVEL.OS2 (0x45 when it cannot be opened), bits 16-31 the FixPak
// number.
uint32_t QueryOsLevel();
// Sets bootDrive and the first character of the boot-drive paths of `state`; returns the system
// call's result.
uint32_t QueryBootDrive(InstallState& state);
// Loads the FTP library and resolves its "ftpget": sets ftpAvailable and ftpGetEntry of `state`
// when both succeed (the library then stays loaded for the update check); otherwise leaves them
// unset and frees a library that loaded without the entry.
void ProbeFtpLibrary(InstallState& state);

}  // namespace quarix

#endif  // QUARIX_APP_STARTUP_H_
