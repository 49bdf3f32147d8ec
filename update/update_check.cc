#include "update/update_check.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/install_context.h"
#include "core/messages.h"
#include "core/product.h"
#include "payload/extract.h"
#include "platform/env.h"
#include "platform/text.h"
#include "pm/pm.h"
#include "resources/control_ids.h"
#include "update/info_line.h"

namespace quarix {

namespace {

// ftpget's transfer type for binary.
constexpr int kBinaryTransfer = 3;

// The texts ReadInfoLine fills, on the heap: workers run on a small stack.
struct InfoLine {
  InfoText line, key, value, rest;
};

// The field a recognised key fills; nullptr for any other key.
std::string* FieldOf(InstallState& s, const char* key) {
  struct Known {
    const char* key;
    std::string* field;
  };
  const Known known[] = {{"version", &s.webVersion},     {"date", &s.webDate},
                         {"location1", &s.webLocation1}, {"location2", &s.webLocation2},
                         {"location3", &s.webLocation3}, {"location4", &s.webLocation4}};
  for (const Known& k : known) {
    if (platform::EqualsIgnoringCase(key, k.key)) return k.field;
  }
  return nullptr;
}

// A value read from the server becomes page text: it keeps within its 256-byte field (a
// zero-terminated value of at most 255 characters, which SplitInfoLine guarantees), and control
// characters, which no page could show, are shown as "?". Characters from 0x80 up are the code
// page's own and stay. None of this can make a value equal the built-in version, which has neither.
void CopyValue(const InfoText& value, std::string* field) {
  field->assign(value, strnlen(value, kInfoTextSize - 1));
  for (char& c : *field) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
}

// Fetches the update information file into the current directory and reads its keys into the
// fields. False when the file could not be fetched or opened.
bool FetchAndRead(InstallContext& ctx) {
  InstallState& s = ctx.state;
  if (s.ftpGetEntry == nullptr) return false;
  if (s.ftpGetEntry(product::kUpdateServer, product::kUpdateUser, product::kUpdatePassword, nullptr,
                    product::kUpdateInfoLocal, product::kUpdateInfoRemote, "w",
                    kBinaryTransfer) != 0) {
    return false;
  }
  platform::File file;
  if (ctx.env().OpenFile(product::kUpdateInfoLocal, "r", &file) != platform::NO_ERROR) {
    return false;
  }
  const auto info = std::make_unique<InfoLine>();
  platform::LineReader lines(file);
  while (ReadInfoLine(lines, '#', '=', '"', info->line, info->key, info->value, info->rest) == 0) {
    if (std::string* field = FieldOf(s, info->key)) CopyValue(info->value, field);
  }
  return true;
}

// The page shown gets its buttons back and the Next command, sent: the wizard has acted on it when
// this returns.
void HandOverToWizard(const InstallState& s) {
  const pm::HWND page = s.wizardWindow;
  pm::WinEnableWindow(pm::WinWindowFromID(page, kNextButton), pm::TRUE);
  pm::WinEnableWindow(pm::WinWindowFromID(page, kExitButton), pm::TRUE);
  pm::WinSendMsg(page, pm::WM_COMMAND, pm::MPFROMSHORT(kNextButton),
                 pm::MPFROM2SHORT(pm::CMDSRC_OTHER, pm::FALSE));
}

}  // namespace

void RunUpdateCheck(InstallContext& ctx) {
  InstallState& s = ctx.state;
  const pm::HAB hab = pm::WinInitialize(0);
  const pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  // The local copy is written to, and read from, the boot drive's root.
  ChangeToBootRoot(ctx);

  bool newer = false;
  if (FetchAndRead(ctx)) {
    // Only equality counts: letters with their case, character by character.
    newer = s.webVersion != product::kVersion;
  } else {
    // A failed check is no failed installation: the message, then the state as it was.
    const InstallPhase phase = s.installPhase;
    ReportError(ctx, "%s", product::kUpdateFailedText);
    s.errorFlag = ErrorFlag::kNone;
    s.installPhase = phase;
  }

  if (newer) {
    s.pageIndex += 1;
    s.newerVersionFound = true;
    s.updateCheckRunning = false;
    s.noUpdateOffered = false;
    HandOverToWizard(s);
    pm::WinDestroyMsgQueue(hmq);
    pm::WinTerminate(hab);
    return;
  }
  s.pageIndex += 3;
  HandOverToWizard(s);
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
  s.newerVersionFound = false;
  s.updateCheckRunning = false;
  s.noUpdateOffered = true;
}

void UpdateCheckThread(void* context) { RunUpdateCheck(*static_cast<InstallContext*>(context)); }

}  // namespace quarix
