// A user side (InstallUi) for tests that records everything the installer told it and answers the
// overwrite question as the test says, and a scope that installs it.
#ifndef QUARIX_TESTING_RECORDING_UI_H_
#define QUARIX_TESTING_RECORDING_UI_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "core/install_ui.h"

namespace quarix::testing {

class RecordingUi : public InstallUi {
 public:
  // The state a Cancel answer marks aborted and whose filesDone each ProgressChanged records; set
  // by ScopedUi. Without one, neither is done.
  void Attach(InstallState* state) { state_ = state; }

  struct Message {
    std::string text;
    MessageStyle style;
  };

  // Answers for the next overwrite questions, in order; kYes once they run out.
  void QueueAnswers(std::initializer_list<OverwriteAnswer> answers);

  int ShowText(const std::string& text, MessageStyle style) override;
  OverwriteAnswer AskOverwrite(const std::string& message) override;
  void RunStarted() override;
  void WaitingForInstallation() override;
  void PackageStarted() override;
  void ProgressChanged() override;
  void RunDone() override;

  // Copies of what was recorded so far (safe while the installer's threads still report).
  std::vector<Message> messages() const;
  std::vector<std::string> messageTexts() const;
  std::vector<std::string> questions() const;
  // filesDone at each ProgressChanged.
  std::vector<uint32_t> progress() const;
  // "started", "waiting", "package" and "done" in the order the run reported them.
  std::vector<std::string> runEvents() const;

 private:
  std::atomic<InstallState*> state_{nullptr};
  mutable std::mutex mutex_;
  std::deque<OverwriteAnswer> answers_;
  std::vector<Message> messages_;
  std::vector<std::string> questions_;
  std::vector<uint32_t> progress_;
  std::vector<std::string> runEvents_;
};

// Makes `ui` the user side of `ctx` for its lifetime; the console again afterwards. A RecordingUi
// is attached to ctx's state.
class ScopedUi {
 public:
  ScopedUi(InstallContext& ctx, InstallUi* ui) : ctx_(ctx) { ctx.SetUi(ui); }
  ScopedUi(InstallContext& ctx, RecordingUi* ui) : ctx_(ctx) {
    ui->Attach(&ctx.state);
    ctx.SetUi(ui);
  }
  ~ScopedUi() { ctx_.SetUi(nullptr); }
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  InstallContext& ctx_;
};

}  // namespace quarix::testing

#endif  // QUARIX_TESTING_RECORDING_UI_H_
