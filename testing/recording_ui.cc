/*
 * Records, under one mutex, every call the installer makes to its user side, and answers overwrite
 * questions from a queue the test fills. Installer threads append through the overrides while the
 * test reads copies through the getters, so each method holds mutex_ for its whole body. The
 * attached InstallState, read through an atomic pointer, is only touched by a Cancel answer and by
 * ProgressChanged.
 */
#include "testing/recording_ui.h"

namespace quarix::testing {

void RecordingUi::QueueAnswers(std::initializer_list<OverwriteAnswer> answers) {
  std::lock_guard<std::mutex> lock(mutex_);
  // New answers go after any that are still queued.
  answers_.insert(answers_.end(), answers);
}

int RecordingUi::ShowText(const std::string& text, MessageStyle style) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back({text, style});
  // Always returns 1, whatever the style.
  return 1;
}

OverwriteAnswer RecordingUi::AskOverwrite(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  questions_.push_back(message);
  // The question is recorded even when the queue is empty and the answer is kYes.
  if (answers_.empty()) return OverwriteAnswer::kYes;
  const OverwriteAnswer answer = answers_.front();
  answers_.pop_front();
  // The question's Cancel marks the run aborted, as the wizard's dialog does.
  if (InstallState* state = state_.load(); answer == OverwriteAnswer::kCancel && state != nullptr) {
    state->errorFlag = ErrorFlag::kOverwriteCancelled;
    state->installPhase = InstallPhase::kAborted;
  }
  return answer;
}

void RecordingUi::RunStarted() {
  std::lock_guard<std::mutex> lock(mutex_);
  runEvents_.push_back("started");
}

void RecordingUi::WaitingForInstallation() {
  std::lock_guard<std::mutex> lock(mutex_);
  runEvents_.push_back("waiting");
}

void RecordingUi::PackageStarted() {
  std::lock_guard<std::mutex> lock(mutex_);
  runEvents_.push_back("package");
}

void RecordingUi::ProgressChanged() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (InstallState* state = state_.load(); state != nullptr) {
    // Stores filesDone as it stands at this call; with no state attached nothing is stored.
    progress_.push_back(state->filesDone.load());
  }
}

void RecordingUi::RunDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  runEvents_.push_back("done");
}

std::vector<RecordingUi::Message> RecordingUi::messages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

std::vector<std::string> RecordingUi::messageTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const Message& m : messages_) texts.push_back(m.text);
  return texts;
}

std::vector<std::string> RecordingUi::questions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return questions_;
}

std::vector<uint32_t> RecordingUi::progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

std::vector<std::string> RecordingUi::runEvents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return runEvents_;
}

}  // namespace quarix::testing
