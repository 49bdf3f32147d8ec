// The unattended installation's progress on a terminal: one line under "Installing files..." that
// shows the files and bytes extracted of the package's total, drawn over again at most five times
// a second and cleared at the run's end. Used only when standard output is a terminal; a file or a
// pipe gets exactly the console lines of ConsoleUi.
//
// Every message first clears the line and is then printed as ConsoleUi prints it, and the line is
// drawn again below it, so that no message is ever mixed with the progress line.
//
// Threads: the unattended sequence's main thread only.
#ifndef QUARIX_APP_TERMINAL_PROGRESS_H_
#define QUARIX_APP_TERMINAL_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/install_state.h"
#include "core/install_ui.h"

namespace quarix {

// "1.5 MiB": bytes below 1024 as "N bytes", else KiB, MiB or GiB with one decimal.
std::string ByteCount(uint64_t bytes);

// The progress line: "12 of 40 files, 1.2 MiB of 3.4 MiB (35%)"; the share is the bytes' (the
// files' when the package holds no bytes). Without bytes (none in the package, or their sizes
// unknown) the line names the files only: "12 of 40 files (30%)". Counts beyond their total count
// as the total.
std::string ProgressLine(uint32_t filesDone, uint32_t filesTotal, uint64_t bytesDone,
                         uint64_t bytesTotal);

class TerminalProgressUi : public ConsoleUi {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `state`: the install state whose run it shows (it must outlive the TerminalProgressUi).
  // `columns`: the terminal's width; 0 (unknown) counts as 80. The line never fills the last
  // column, where a terminal would wrap it. `now` tells the time for the drawings' pace.
  TerminalProgressUi(InstallState& state, int columns, Clock now = std::chrono::steady_clock::now);

  int ShowText(const std::string& text, MessageStyle style) override;
  // After "Installing files...": learns the sizes of the package's entries from its archive and
  // draws the line at 0.
  void PackageStarted() override;
  void ProgressChanged() override;
  void RunDone() override { Clear(); }

  // The run is over: clears the line when it is shown, and later messages are printed alone. Also
  // for a run that stopped without RunDone.
  void Clear();

 private:
  void Draw();
  void Erase();  // clears the line on the screen, which the next Draw brings back

  InstallState& state_;  // its archive is read through the program file, whose position moves
  size_t width_;
  Clock now_;
  bool active_ = false;  // a package is being extracted: the line belongs on the screen
  size_t shown_ = 0;     // characters of the line on the screen now (0: none)
  // The bytes and the files (directory entries left out) of the package's first k entries, in the
  // order they are extracted.
  std::vector<uint64_t> bytesBefore_;
  std::vector<uint32_t> filesBefore_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace quarix

#endif  // QUARIX_APP_TERMINAL_PROGRESS_H_
