/*
 * Turns window events into one-line text records and appends them to a file shared by every
 * thread, guarded by one mutex. OnEvent maps an event through TranscriptLine and drops the empty
 * results. Log escapes line breaks so each record stays on one physical line, then writes and
 * flushes it. Nothing is written until Open has succeeded.
 */
#include "display/transcript.h"

namespace quarix_display {
namespace {

// Only \n and \r are rewritten, each as a backslash and a letter; for example "two\nlines\r"
// becomes "two\\nlines\\r".
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string TranscriptLine(const pm::Event& e) {
  using pm::EventKind;
  std::string id = std::to_string(e.id);
  switch (e.kind) {
    case EventKind::kDialogShown:
      return "dialog " + id + " [" + e.text + "]";
    case EventKind::kDialogDismissed:
      return "dismiss " + id + " " + std::to_string(e.value);
    case EventKind::kMessageBox:
      return "msgbox [" + e.caption + "] " + e.text;
    case EventKind::kMessageBoxEnded:
      return "msgbox-result " + std::to_string(e.value);
    case EventKind::kTextSet:
      return "text " + id + " " + e.text;
    case EventKind::kEnabled:
      return (e.value ? "enable " : "disable ") + id;
    case EventKind::kWindowShown: {
      pm::WindowInfo info;
      // Dialogs yield no "window" line here. A window whose info cannot be queried is still
      // recorded.
      if (pm::QueryWindowInfo(e.hwnd, &info) && info.isDialog) return {};
      return "window " + id + " [" + e.text + "]";
    }
    case EventKind::kSliderArm:
      return "arm " + id + " " + std::to_string(e.value);
    case EventKind::kFocusChanged:
      return "focus " + id;
    default:
      return {};
  }
}

bool Transcript::Open(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mu_);
  // Mode "a" keeps any lines already in the file and adds new ones after them.
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) {
    *error = "cannot open the transcript " + path;
    return false;
  }
  return true;
}

Transcript::~Transcript() {
  if (file_ != nullptr) std::fclose(file_);
}

void Transcript::OnEvent(const pm::Event& event) {
  std::string line = TranscriptLine(event);
  if (!line.empty()) Log(line);
}

void Transcript::Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(mu_);
  // Before a successful Open the line is dropped without error.
  if (file_ == nullptr) return;
  std::string text = Escape(line) + "\n";
  std::fputs(text.c_str(), file_);
  // Flushing every line puts it in the file at once, even if the process later aborts without
  // closing the stream.
  std::fflush(file_);
}

}  // namespace quarix_display
