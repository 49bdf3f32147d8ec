// The console the installer's standard output goes to: whether it is a terminal a person watches,
// where a line can be drawn over again, or a file or pipe, where every byte stays.
#ifndef QUARIX_PLATFORM_CONSOLE_H_
#define QUARIX_PLATFORM_CONSOLE_H_

namespace platform {

// True when standard output is a terminal.
bool StandardOutputIsTerminal();

// The width of the terminal standard output goes to, in columns; 0 when it cannot be told (not a
// terminal, or one that does not say).
int StandardOutputColumns();

}  // namespace platform

#endif  // QUARIX_PLATFORM_CONSOLE_H_
