// The transcript: one line per window event appended to a file, for tests to read.
//
//   dialog 269 [Vorn Setup]          a dialog's modal loop started (id and title)
//   dismiss 269 1                    a dialog ended with this result
//   msgbox [Error] Text              a message box (its title and text)
//   msgbox-result 1                  the MBID_* the box ended with
//   text 270 File "C:\X" ...         a window's text was set (window id and text)
//   enable 258 / disable 258         WinEnableWindow
//   window 0 [readme.txt]            a top-level window that is not a dialog became visible
//   arm 369 57                       a slider's arm moved (pixels)
//   focus 371                        a window got the keyboard focus (its id)
//   script click 371                 an action of the script display
//
// Line breaks inside texts are written as \n and \r. Thread-safe; every line is flushed.
#ifndef QUARIX_DISPLAY_TRANSCRIPT_H_
#define QUARIX_DISPLAY_TRANSCRIPT_H_

#include <cstdio>
#include <mutex>
#include <string>

#include "pm/display.h"

namespace quarix_display {

class Transcript : public pm::Observer {
 public:
  // Opens FILE for appending; false with a message when it cannot be opened.
  bool Open(const std::string& path, std::string* error);
  ~Transcript() override;

  void OnEvent(const pm::Event& event) override;
  // Appends one line (its line breaks escaped).
  void Log(const std::string& line);

 private:
  std::mutex mu_;
  FILE* file_ = nullptr;
};

// The transcript line of an event; empty for events that are not recorded.
std::string TranscriptLine(const pm::Event& event);

}  // namespace quarix_display

#endif  // QUARIX_DISPLAY_TRANSCRIPT_H_
