#include "wizard/text_viewer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/install_context.h"
#include "core/messages.h"
#include "platform/env.h"
#include "pm/controls.h"
#include "wizard/mle_import.h"
#include "wizard/window_messages.h"

namespace quarix {

namespace {

constexpr pm::ULONG kFrameFlags = pm::FCF_TITLEBAR | pm::FCF_SYSMENU | pm::FCF_SIZEBORDER |
                                  pm::FCF_MINBUTTON | pm::FCF_MAXBUTTON | pm::FCF_SHELLPOSITION |
                                  pm::FCF_TASKLIST;
constexpr pm::ULONG kTextStyle =
    pm::WS_VISIBLE | pm::MLS_READONLY | pm::MLS_WORDWRAP | pm::MLS_VSCROLL | pm::MLS_BORDER;
constexpr char kTextFont[] = "9.Warpsans";
// Window data of the class: reserved, not used.
constexpr pm::ULONG kWindowDataBytes = 32;

// A presentation parameter list with the one entry PP_FONTNAMESIZE = font and its terminator.
std::vector<uint8_t> FontParameters(const char* font) {
  const pm::ULONG length = static_cast<pm::ULONG>(std::strlen(font)) + 1;
  const pm::ULONG listBytes = 2 * sizeof(pm::ULONG) + length;  // id, size, value
  std::vector<uint8_t> list(sizeof(pm::ULONG) + listBytes);
  const pm::ULONG id = pm::PP_FONTNAMESIZE;
  std::memcpy(list.data(), &listBytes, sizeof listBytes);
  std::memcpy(list.data() + 4, &id, sizeof id);
  std::memcpy(list.data() + 8, &length, sizeof length);
  std::memcpy(list.data() + 12, font, length);
  return list;
}

// The file's OS/2 path in the boot drive's root.
std::string BootRootPath(const InstallState& state, const char* fileName) {
  return state.bootDrive + ":\\" + fileName;
}

}  // namespace

pm::MRESULT ViewerWindowProc(pm::HWND hwnd, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2) {
  switch (msg) {
    case pm::WM_SIZE: {
      // The text control is the frame's child: it covers exactly the client area, which starts
      // inside the sizing border. Before the control exists there is nothing to place.
      const pm::HWND frame = pm::WinQueryWindow(hwnd, pm::QW_PARENT);
      if (const pm::HWND text = pm::WinWindowFromID(frame, kViewerText); text != pm::NULLHANDLE) {
        pm::WinSetWindowPos(
            text, pm::NULLHANDLE, pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CXSIZEBORDER),
            pm::WinQuerySysValue(pm::HWND_DESKTOP, pm::SV_CYSIZEBORDER), pm::SHORT1FROMMP(mp2),
            pm::SHORT2FROMMP(mp2), pm::SWP_MOVE | pm::SWP_SIZE);
      }
      return pm::WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
      return pm::WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

pm::HWND CreateViewerWindow(InstallContext& ctx, const char* fileName, const char* path,
                            pm::HAB hab) {
  pm::WinRegisterClass(hab, kViewerClass, ViewerWindowProc, pm::CS_SIZEREDRAW, kWindowDataBytes);
  pm::ULONG flags = kFrameFlags;
  pm::HWND client = pm::NULLHANDLE;
  const pm::HWND frame = pm::WinCreateStdWindow(pm::HWND_DESKTOP, pm::WS_VISIBLE, &flags,
                                                kViewerClass, fileName, 0, 0, 0, &client);
  if (frame == pm::NULLHANDLE) return pm::NULLHANDLE;
  // The control copies what it needs of the list when it is created.
  std::vector<uint8_t> font = FontParameters(kTextFont);
  const pm::HWND text = pm::WinCreateWindow(frame, pm::WC_MLE, "", kTextStyle, 0, 0, 100, 100,
                                            frame, pm::HWND_TOP, kViewerText, nullptr, font.data());
  pm::WinSetWindowPos(frame, pm::HWND_TOP, 0, 0, 0, 0, pm::SWP_MAXIMIZE | pm::SWP_ZORDER);
  if (text == pm::NULLHANDLE) {
    ShowMessage(ctx, "Error %lu while creating MLE window.",
                static_cast<unsigned long>(pm::WinGetLastError(hab)));
    return frame;
  }
  pm::WinSetWindowPos(text, pm::NULLHANDLE, 0, 0, 0, 0, pm::SWP_SHOW);
  ImportFileIntoMle(text, path);
  return frame;
}

void ViewerThread(void* request) {
  const std::unique_ptr<ViewerRequest> owned(static_cast<ViewerRequest*>(request));
  InstallContext& ctx = *owned->ctx;
  const char* name = owned->fileName;
  const std::string path = BootRootPath(ctx.state, name);
  const pm::HAB hab = pm::WinInitialize(0);
  const pm::HMQ hmq = pm::WinCreateMsgQueue(hab, 0);
  CreateViewerWindow(ctx, name, path.c_str(), hab);
  ctx.env().DeleteFile(path);  // shown now; a file already gone is no matter
  pm::QMSG msg;
  while (pm::WinGetMsg(hab, &msg, pm::NULLHANDLE, 0, 0)) pm::WinDispatchMsg(hab, &msg);
  // Cleared before the report: a page that opens meanwhile sees the viewer gone, and a page that
  // saw it open gets the report (wizardWindow is read after the flag is cleared).
  ctx.state.viewerOpen = false;
  pm::WinSendMsg(ctx.state.wizardWindow, kViewerClosedMessage, 0, 0);
  pm::WinDestroyMsgQueue(hmq);
  pm::WinTerminate(hab);
}

}  // namespace quarix
