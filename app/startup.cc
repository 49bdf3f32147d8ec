#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "actions/config_sys.h"
#include "actions/desktop_objects.h"
#include "actions/install_run.h"
#include "actions/reboot.h"
#include "actions/roll_back.h"
#include "app/command_line.h"
#include "app/switches.h"
#include "app/terminal_progress.h"
#include "app/wizard_loop.h"
#include "core/exit_codes.h"
#include "core/file_error_text.h"
#include "core/free_space.h"
#include "core/header.h"
#include "core/install_context.h"
#include "core/message_log.h"
#include "core/messages.h"
#include "core/payload_check.h"
#include "core/product.h"
#include "hardware/pci_check.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/machine.h"
#include "platform/syslevel.h"
#include "platform/text.h"

namespace quarix {

namespace {

constexpr uint8_t kWarp3 = 0x30;
constexpr uint8_t kWarp4 = 0x40;
constexpr uint32_t kNoLevelFile = 0x45;

// Free MiB a new installation needs on the boot drive, and an update over an existing one.
constexpr uint32_t kNewInstallMegabytes = 15;
constexpr uint32_t kUpdateMegabytes = 4;

char BootLetter() {
  uint32_t drive = 0;
  platform::Os().QuerySysInfo(platform::QSV_BOOT_DRIVE, platform::QSV_BOOT_DRIVE, &drive, 1);
  return static_cast<char>(0x40 + drive);
}

// Version byte and FixPak number of one level file; false when it cannot be opened. A file too
// short for its header or record reads as zeros.
bool ReadLevelFile(const std::string& path, uint8_t* version, uint32_t* fixpak) {
  platform::File file;
  if (platform::Os().OpenFile(path, "rb", &file) != platform::NO_ERROR) return false;
  unsigned char head[platform::kLevelHeaderSize] = {};
  unsigned char record[platform::kLevelRecordSize] = {};
  size_t got = 0;
  if (file.Read(head, sizeof head, &got) == platform::NO_ERROR && got == sizeof head &&
      file.Seek(platform::LevelRecordPosition(head)) == platform::NO_ERROR) {
    // A record cut short or unreadable keeps zeros for what is missing.
    (void)file.Read(record, sizeof record, &got);
  }
  const platform::SysLevel level = platform::ParseLevelRecord(record);
  *version = level.versionByte;
  *fixpak = level.fixpak;
  return true;
}

// Checks the payload against its integrity record and the machine's trust list (after the boot
// drive is known): kExitNormal, or kExitPayloadRefused after the message that says why.
int CheckPayloadBeforeWriting(InstallContext& ctx, int64_t headerPosition) {
  std::string listPath = kTrustListPath;
  listPath[0] = ctx.state.bootDrive[0];
  const TrustList trust = ReadTrustList(listPath);
  const PayloadCheck check = CheckPayload(ctx.state.exeFile, headerPosition, trust);
  if (check.accepted()) return kExitNormal;
  ShowMessage(ctx, "%s", PayloadRefusalMessage(check, trust, listPath).c_str());
  return kExitPayloadRefused;
}

// The install run of the unattended sequence; with a terminal on standard output it shows its
// progress there.
int RunInstallOnConsole(InstallContext& ctx) {
  if (!platform::StandardOutputIsTerminal()) return ProcessExitCode(RunInstall(ctx));
  // Lives until the process ends, as the process's one context does: the messages after the run
  // still go through it.
  static TerminalProgressUi* progress =
      new TerminalProgressUi(ctx.state, platform::StandardOutputColumns());
  ctx.SetUi(progress);
  const int exitCode = ProcessExitCode(RunInstall(ctx));
  progress->Clear();  // also after a run that stopped before its end
  return exitCode;
}

// The unattended sequence with the switches' choices up to its closing message; the exit code.
int RunUnattendedSequence(InstallContext& ctx, const SwitchChoices& choices) {
  InstallState& state = ctx.state;
  // Package 0 holds auxiliary files taken one at a time; the product is package 1.
  state.packageSelected[1] = true;
  if (const ExitCode outcome = CheckDisplayAdapter(ctx); outcome != ExitCode::kNormal) {
    return ProcessExitCode(outcome);
  }
  if (choices.userPath) {
    state.userPath = *choices.userPath;
  } else {
    state.userPath = product::kDefaultUserPath;
    state.userPath[0] = state.bootDrive[0];
  }
  // While the product's driver is active the wizard does not offer to leave it out (its setup
  // command must then take the new files), and neither does the response file.
  state.runSetup = choices.activateDriver.value_or(true) || IsProductRuntimeLoaded();
  if (const int exitCode = RunInstallOnConsole(ctx); exitCode != kExitNormal) return exitCode;
  // An aborted run has said why; desktop objects and CONFIG.SYS lines for files that are not
  // there would only point at nothing.
  if (state.installPhase == InstallPhase::kAborted) {
    // A fleet retries a failed machine: it must find it as it was, not half installed over the
    // remains of what the run replaced.
    ShowMessage(ctx, "%s", RollBackAbortedRun(ctx).c_str());
    return kExitFailed;
  }
  const bool objects = CreateDesktopObjects(ctx) == 0;
  // Without a working install log the CONFIG.SYS changes could not be recorded for the
  // uninstaller, so they are not made either.
  const bool config = !state.logFile.failed() && EditConfigSys(ctx) == 0;
  if (!objects || !config) return kExitFailed;
  ShowMessage(ctx, "Installation finished. Please reboot to activate new driver.");
  return kExitNormal;
}

// The unattended sequence with the switches' choices; the exit code. The installation lock the run
// took is given back once the sequence has ended.
int RunUnattended(InstallContext& ctx, const SwitchChoices& choices) {
  const int exitCode = RunUnattendedSequence(ctx, choices);
  ctx.state.installLock.Release();
  // The restart the response file asks for, only after a finished installation: it does not
  // return when it succeeds, and a system without the restart device goes on as without it.
  if (exitCode == kExitNormal && choices.reboot.value_or(false)) RebootSystem();
  return exitCode;
}

// The wizard starts from the switches' choices: the proposed directory, the driver options page's
// preselection, the finish page's restart, and the file for the person's choices.
void PresetWizard(InstallState& state, const CommandLine& line, const SwitchChoices& choices) {
  state.presetUserPath = choices.userPath;
  state.runSetup = choices.activateDriver.value_or(true);
  state.presetReboot = choices.reboot;
  state.choicesFile = line.choicesFile.value_or("");
}

// The program's name as the usage shows it: the last name of its path.
std::string ProgramName(const char* argv0) {
  const std::string path = argv0 != nullptr ? argv0 : "";
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? "setup.exe" : name;
}

// The command line as the message log's first line shows it.
std::string CommandLineText(int argc, char** argv) {
  std::string text = ProgramName(argc >= 1 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
  return text;
}

}  // namespace

uint32_t QueryOsLevel() {
  const char letter = BootLetter();
  std::string os2 = "C:\\OS2\\INSTALL\\SYSLEVEL.OS2";
  std::string fpk = "C:\\OS2\\INSTALL\\SYSLEVEL.FPK";
  os2[0] = fpk[0] = letter;

  uint8_t version = 0;
  uint32_t fixpak = 0;
  if (!ReadLevelFile(os2, &version, &fixpak)) return kNoLevelFile;
  uint32_t level = (fixpak << 16) | version;
  if (version == kWarp4 && fixpak < 5) {
    uint8_t fpkVersion = 0;
    uint32_t fpkFixpak = 0;
    // The FixPak file's own version byte is not used.
    if (ReadLevelFile(fpk, &fpkVersion, &fpkFixpak)) level = (fpkFixpak << 16) | kWarp4;
  }
  return level;
}

uint32_t QueryBootDrive(InstallState& state) {
  uint32_t values[platform::QSV_MAX] = {};
  uint32_t rc = platform::Os().QuerySysInfo(platform::QSV_MAX_PATH_LENGTH, platform::QSV_MAX,
                                            values, platform::QSV_MAX);
  const char letter = static_cast<char>(0x40 + values[platform::QSV_BOOT_DRIVE - 1]);
  for (std::string* path : {&state.configBackupPath, &state.configSysPath, &state.logPath,
                            &state.installPath, &state.driverMarkerPath}) {
    if (!path->empty()) (*path)[0] = letter;
  }
  state.bootDrive = std::string(1, letter);
  return rc;
}

void ProbeFtpLibrary(InstallState& state) {
  platform::ModuleHandle ftp = 0;
  if (platform::Os().LoadModule("FTPAPI", &ftp) != platform::NO_ERROR) return;
  void* entry = nullptr;
  if (platform::Os().QueryProcAddr(ftp, "ftpget", &entry) == platform::NO_ERROR &&
      entry != nullptr) {
    state.ftpGetEntry = reinterpret_cast<platform::FtpGetFunction>(entry);
    state.ftpAvailable = true;
  } else {
    platform::Os().FreeModule(ftp);
  }
}

int InstallerMain(InstallContext& ctx, int argc, char** argv) {
  InstallState& state = ctx.state;
  const CommandLine line =
      ParseCommandLine(std::vector<std::string_view>(argv + (argc >= 1 ? 1 : 0), argv + argc));
  // The usage touches nothing, not even the machine (the default one is made on first use).
  if (line.usage) {
    std::fputs(UsageText(ProgramName(argc >= 1 ? argv[0] : nullptr)).c_str(), stdout);
    return kExitNormal;
  }

  // The machine the installer runs on; without it nothing can be done.
  if (std::string error; !platform::LoadCurrentMachine(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kExitSystem;
  }

  // 1. Run mode: only the first argument counts ("/U"; the switches come from the whole line).
  state.unattended = line.unattended;

  // The message log first, so that everything said from here on reaches it.
  std::string switchError = line.error;
  std::string logFailure;
  if (line.messageLog) {
    if (std::string conflict = MessageLogConflict(line, BootLetter()); !conflict.empty()) {
      if (switchError.empty()) switchError = std::move(conflict);
    } else if (const platform::ApiRet rc =
                   OpenMessageLog(*line.messageLog, CommandLineText(argc, argv));
               rc != platform::NO_ERROR) {
      logFailure = FileErrorText(rc);
    }
  }

  // 2. The window system, for the wizard; from here on every message is a message box.
  if (!state.unattended) {
    if (!StartWindowSystem(ctx)) return kExitSystem;
  }

  // The switches, before anything is written: a log that cannot be written only says so; a
  // switch, target or response file that is refused ends the run.
  if (!logFailure.empty()) {
    ShowMessage(ctx, "The log file %s cannot be written (%s); the installation goes on without it.",
                line.messageLog->c_str(), logFailure.c_str());
  }
  SwitchChoices choices;
  if (switchError.empty()) ResolveSwitches(line, BootLetter(), &choices, &switchError);
  if (!switchError.empty()) {
    ShowMessage(ctx, "%s", switchError.c_str());
    return kExitSystem;
  }

  // 3. System level.
  const uint32_t level = QueryOsLevel();
  const uint32_t version = level & 0xFF;
  const uint32_t fixpak = level >> 16;
  if (version < kWarp3) {
    ShowMessage(ctx, "OS/2 2.x is not supported!");
    return kExitSystem;
  }
  if (version == kWarp3 && fixpak < 32) {
    ShowMessage(ctx, "FixPak 32 or later for OS/2 Warp is required!");
    return kExitSystem;
  }
  if (version == kWarp4 && fixpak < 5) {
    ShowMessage(ctx, "FixPak 5 or later for OS/2 Warp 4 is required!");
    return kExitSystem;
  }

  // 4. Own executable; it stays open until the process ends.
  if (ctx.env().OpenProgramFile(argc >= 1 ? argv[0] : nullptr, &state.exeFile) !=
      platform::NO_ERROR) {
    ShowMessage(ctx, "Could not open SFX archive for reading!");
    return kExitSystem;
  }
  // The marker searches read the whole image ahead of the payload in small steps.
  state.exeFile.SetBuffer(nullptr, 64 * 1024);

  // 5. Header.
  int64_t headerPosition = -1;
  if (const HeaderResult header =
          ReadInstallerHeader(state.exeFile, &state.header, &headerPosition);
      header != HeaderResult::kLoaded) {
    // A payload whose integrity record tells that it is damaged says so, whatever part of it
    // broke; one without a record, or with one that holds, names what is missing.
    const PayloadCheck check = CheckPayload(state.exeFile, headerPosition, TrustList());
    if (check.status == PayloadStatus::kDamaged || check.status == PayloadStatus::kBadSignature) {
      ShowMessage(ctx, "%s", PayloadRefusalMessage(check, TrustList(), "").c_str());
      return kExitPayloadRefused;
    }
    if (header == HeaderResult::kMissing) {
      ShowMessage(ctx, "Could not find SFX-Installer header in executable.");
      return kExitNoMarker;
    }
    ShowMessage(ctx, "Could not load all required installer variables!");
    return kExitBadHeader;
  }

  // 6 and 7. Install path from the header, then its drive letter from the boot drive.
  state.installPath = state.header.installRoot;
  QueryBootDrive(state);

  // The payload whole, signed as the machine's trust list asks: before anything is written, and
  // before the wizard takes a file from package 0.
  if (const int exitCode = CheckPayloadBeforeWriting(ctx, headerPosition);
      exitCode != kExitNormal) {
    return exitCode;
  }

  // 8. Free space: a new installation needs 15 MiB, an update over an existing one 4 MiB.
  const uint32_t bootNumber = static_cast<uint32_t>(state.bootDrive[0] - 0x40);
  if (QueryFreeMegabytes(bootNumber) < kNewInstallMegabytes) {
    platform::File marker;
    uint32_t needed = kNewInstallMegabytes;
    if (platform::Os().OpenFile(state.driverMarkerPath, "rb", &marker) == platform::NO_ERROR) {
      marker.Close();
      needed = QueryFreeMegabytes(bootNumber) < kUpdateMegabytes ? kUpdateMegabytes : 0;
    }
    if (needed != 0) {
      ShowMessage(ctx,
                  "At least %d megabytes of free disk space must be available on the boot drive!",
                  static_cast<int>(needed));
      return kExitNoSpace;
    }
  }

  // 9. FTP probe.
  ProbeFtpLibrary(state);

  // 10. Unattended sequence or wizard loop.
  if (state.unattended) return RunUnattended(ctx, choices);
  PresetWizard(state, line, choices);
  return ProcessExitCode(RunWizardLoop(ctx));
}

}  // namespace quarix
