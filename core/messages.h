// Every user message goes through one of these two operations, which hand it to the user side of
// the process (core/install_ui.h): a message box in wizard mode, one line on standard output in
// unattended mode. Each text also goes to the message log when one is kept (core/message_log.h).
#ifndef QUARIX_CORE_MESSAGES_H_
#define QUARIX_CORE_MESSAGES_H_

namespace quarix {

class InstallContext;

// Formats with printf conventions and shows the text (information style) through ctx's user side.
// Returns the message box's result in wizard mode, the result of writing the newline in unattended
// mode. Texts longer than 4,095 characters after formatting are cut at that length.
int ShowMessage(InstallContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sets ctx's errorFlag to kReported and installPhase to kAborted, then shows the text with the
// error style. Texts longer than 1,023 characters are cut at that length.
int ReportError(InstallContext& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quarix

#endif  // QUARIX_CORE_MESSAGES_H_
