// The exit codes of the installer process, and ExitCode, the typed result of an installer step that
// can end the installer. Library code returns an ExitCode; only the program's entry point (app/)
// turns it into the process's exit code and ends the process with it.
#ifndef QUARIX_CORE_EXIT_CODES_H_
#define QUARIX_CORE_EXIT_CODES_H_

namespace quarix {

inline constexpr int kExitNormal = 0;
// The system is too old or lacks its FixPak; the own executable or the install log cannot be
// opened; the machine cannot be loaded; no display for the wizard.
inline constexpr int kExitSystem = 1;
// The header marker or a package's archive marker is not in the executable.
inline constexpr int kExitNoMarker = 2;
// The installer header has no terminator (or cannot be used).
inline constexpr int kExitBadHeader = 3;
// Not enough free space on the boot drive.
inline constexpr int kExitNoSpace = 4;
// An unattended installation failed: the run ended aborted, or the desktop objects or the
// CONFIG.SYS edit could not be made (each said so); nothing claims success.
inline constexpr int kExitFailed = 5;
// The payload is damaged (it does not match its integrity record), or it is not signed by a key the
// machine's trust list lists; found before anything is written (core/payload_check.h).
inline constexpr int kExitPayloadRefused = 7;

// Why the installer must end, or kNormal when it may go on (or ends normally). Each value stands
// for the kExit constant of the same name above.
enum class [[nodiscard]] ExitCode : int{
    kNormal = 0,  kSystem = 1, kNoMarker = 2,       kBadHeader = 3,
    kNoSpace = 4, kFailed = 5, kPayloadRefused = 7,
};

// The process exit code `code` ends the installer with.
constexpr int ProcessExitCode(ExitCode code) {
  switch (code) {
    case ExitCode::kNormal:
      return kExitNormal;
    case ExitCode::kSystem:
      return kExitSystem;
    case ExitCode::kNoMarker:
      return kExitNoMarker;
    case ExitCode::kBadHeader:
      return kExitBadHeader;
    case ExitCode::kNoSpace:
      return kExitNoSpace;
    case ExitCode::kFailed:
      return kExitFailed;
    case ExitCode::kPayloadRefused:
      return kExitPayloadRefused;
  }
  return kExitSystem;  // not reached: every outcome is listed
}

}  // namespace quarix

#endif  // QUARIX_CORE_EXIT_CODES_H_
