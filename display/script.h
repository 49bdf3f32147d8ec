// The user script of the headless display: one action per line.
//
//   expect ID        wait for dialog ID
//   click ID         press push button ID (also radio buttons and check boxes)
//   check ID 0|1     set a check box or radio button
//   type ID TEXT     set an entry field's text (after clicking into it)
//   select ID N      select item N of a combo box
//   open ID NAME     Enter on the container record NAME
//   answer WORD      press the button labelled WORD (ok, yes, no, all, cancel) of the
//                    message box or dialog shown
//   key enter|esc    press Enter or Esc in the window shown
//   close [TITLE]    close the window shown from its title bar; with TITLE, once the window
//                    shown has that title (a window another thread is still opening)
//
// Blank lines and lines starting with '#' are ignored.
#ifndef QUARIX_DISPLAY_SCRIPT_H_
#define QUARIX_DISPLAY_SCRIPT_H_

#include <string>
#include <vector>

namespace quarix_display {

struct ScriptLine {
  int number = 0;    // line number in the file, from 1
  std::string text;  // the line as written
  std::string verb;
  unsigned long id = 0;
  std::string argument;  // TEXT, NAME, WORD, key, TITLE; the number of check and select
};

// Parses script text. False with "line N: ..." in *error for an unknown verb, a missing id or a bad
// argument.
bool ParseScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error);

}  // namespace quarix_display

#endif  // QUARIX_DISPLAY_SCRIPT_H_
