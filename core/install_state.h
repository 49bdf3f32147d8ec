// InstallState: the record of paths, flags, choices and progress that start-up, the wizard, the
// install run and the install actions share (an InstallContext holds it, core/install_context.h),
// and InstallerHeader, the appended header loaded once at start-up and read-only afterwards.
//
// Threads: the main (wizard) thread and the worker threads (install run, update check, text viewer)
// share this record without locks. Fields that more than one thread writes or reads while another
// writes are std::atomic; the texts are handed over by synchronous window messages, which order the
// accesses.
#ifndef QUARIX_CORE_INSTALL_STATE_H_
#define QUARIX_CORE_INSTALL_STATE_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "core/install_lock.h"
#include "core/install_log.h"
#include "core/product.h"
#include "platform/file.h"
#include "platform/modules.h"

namespace quarix {

// Room for this many packages in the package tables.
inline constexpr int kMaxPackages = 20;
// Paths live in 400-byte buffers: 399 characters and the terminator.
inline constexpr size_t kMaxPath = 399;

// Fields 0..13 of the header text, then one name per package.
struct InstallerHeader {
  std::string productName;                // 0
  std::string version;                    // 1
  std::string caption;                    // 2
  std::string installRoot;                // 3
  std::string folderList;                 // 4
  std::string programList;                // 5
  std::string shadowList;                 // 6
  std::string objectList;                 // 7
  std::string setVariableList;            // 8
  std::string pathAdditionList;           // 9
  std::string configLineList;             // 10
  int32_t pictureWidth = 0;               // 11
  int32_t pictureHeight = 0;              // 12
  int32_t packageCount = 0;               // 13
  std::vector<std::string> packageNames;  // 14 + k
  bool loaded = false;                    // set once the header has been loaded
};

// How far the install run has come. The numbers are those the run's reports and the wizard have
// always used (1 while installing, 2 aborted).
enum class InstallPhase : int { kNotStarted = 0, kInstalling = 1, kAborted = 2, kFinished = 3 };

// Whether the run met an error: kReported after an error message (core/messages.h),
// kOverwriteCancelled after Cancel at the overwrite question.
enum class ErrorFlag : int { kNone = 0, kReported = 1, kOverwriteCancelled = 2 };

struct InstallState {
  // Run mode.
  bool unattended = false;
  // The main thread's window-system handles (wizard mode; the window system's HAB and HMQ).
  uint32_t anchorBlock = 0;
  uint32_t messageQueue = 0;

  InstallerHeader header;

  // The installer's own executable, open for reading until the process ends.
  platform::File exeFile;

  // The current package's archive window inside exeFile (file positions and sizes of 64 bits:
  // an archive, and the installer, may pass 4 GiB).
  uint64_t archiveStart = 0;
  uint64_t archiveLength = 0;
  std::atomic<uint32_t> archiveEntryCount{0};
  std::atomic<uint32_t> filesDone{0};

  bool packageSelected[kMaxPackages] = {};

  // Paths; the fixed ones change only in their first character (the boot drive).
  std::string configSysPath = product::kConfigSysPath;
  std::string configBackupPath = product::kConfigBackupPath;
  std::string logPath = product::kLogPath;
  std::string driverMarkerPath = product::kDriverMarkerPath;
  std::string installPath = "C:\\";                  // at most kMaxPath characters
  std::string bootDrive = "C";                       // one letter
  std::string userPath = product::kDefaultUserPath;  // at most kMaxPath characters
  std::string previousDir = product::kDefaultUserPath;

  // Progress.
  std::atomic<InstallPhase> installPhase{InstallPhase::kNotStarted};
  std::atomic<ErrorFlag> errorFlag{ErrorFlag::kNone};

  // Options.
  std::atomic<bool> runSetup{true};
  std::atomic<bool> singleFileMode{false};

  // Wizard.
  std::atomic<int32_t> pageIndex{0};
  // The page shown (the window system's HWND; 0 when none).
  std::atomic<uint32_t> wizardWindow{0};
  bool licenseAccepted = false;
  bool checkForUpdates = true;
  std::atomic<bool> updateCheckRunning{false};
  // The wizard started an update check and has not yet moved on from its end (wizard thread only):
  // page 332 opens in its waiting form while this is set, also when the check ended before the
  // page could open.
  bool updateCheckPending = false;
  std::atomic<bool> newerVersionFound{false};
  std::atomic<bool> noUpdateOffered{false};
  bool keepCurrentVersion = false;
  int downloadSite = 0;
  bool expressInstall = true;
  int32_t sliderLength = 0;
  std::string browseDir = "C:\\";
  int driveNumbers[24] = {};
  // The destination page's entry text when the page was last left (Back or Next): shown again
  // instead of the proposal when the page opens again. Wizard thread only.
  std::optional<std::string> destinationEntry;
  // The text viewer's window is open: the release-notes button stays disabled, so there is only
  // ever one viewer. Set by the wizard when it starts the viewer; cleared by the viewer thread just
  // before it reports that its window has closed.
  std::atomic<bool> viewerOpen{false};
  // The exit code the wizard ends the process with: 0, or the code of a page or an install run that
  // could not go on (core/exit_codes.h), set just before the wizard is ended for it.
  std::atomic<ExitCode> wizardExitCode{ExitCode::kNormal};
  // The wizard started the install run (wizard thread only). A wizard that ends normally after a
  // run that did not end finished (aborted, or its desktop objects, CONFIG.SYS edit or last log
  // record failed: each says why in a message) ends the process with ExitCode::kFailed, as the
  // unattended sequence does.
  bool installRunStarted = false;
  // The user asked to cancel the install run: Exit while it worked (wizard thread), or Cancel at
  // the overwrite prompt (run thread). The finish page tells a cancelled run from a failed one by
  // it, since every abort ends with the same "User aborted installation!" report.
  std::atomic<bool> cancelRequested{false};
  // The install run ended finished, before the desktop objects and CONFIG.SYS were made (wizard
  // thread only).
  bool runEndedFinished = false;
  // Files of the run's log section that the clean-up found but could not delete (wizard thread
  // only).
  uint32_t filesLeftByCleanup = 0;
  // What the command line (/T:, /R:, /W:) gives the wizard, set at start-up before the first page
  // opens: the directory the destination page proposes and an Express installation takes (a
  // destination the check accepted); the restart the finish page of a finished run preselects;
  // the file the person's choices are written to at Finish (empty: none).
  std::optional<std::string> presetUserPath;
  std::optional<bool> presetReboot;
  std::string choicesFile;

  // Update check.
  bool ftpAvailable = false;
  platform::FtpGetFunction ftpGetEntry = nullptr;
  std::string webVersion, webDate;  // each at most 255 characters
  std::string webLocation1, webLocation2, webLocation3, webLocation4;

  // Install log: opened by the install run, closed by the wizard (or the process end).
  InstallLog logFile;
  // One installation at a time on the machine: taken by the install run before it opens the log,
  // given back by the wizard once the section is closed (EndLogSection, or after the clean-up) and
  // by the unattended sequence at its end (core/install_lock.h).
  InstallLock installLock;
  std::atomic<bool> cleanupDone{false};
  // What the run replaces is kept (payload/file_keeper.h): the run id of its "<Keeping>" record
  // (empty before the run has written it), and how many files it has kept so far. Install-run
  // thread.
  std::string keepRunId;
  uint32_t keptCount = 0;
  // The keep folder this run last made or found there (a full OS/2 path), not looked for again
  // for the next file it keeps there. Install-run thread.
  std::string keepFolderSeen;

  // The overwrite prompt's message, filled by AskOverwrite (at most 1023 characters).
  std::string overwriteMessage;
};

}  // namespace quarix

#endif  // QUARIX_CORE_INSTALL_STATE_H_
