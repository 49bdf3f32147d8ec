// The text viewer: a file taken from package 0 shown read-only in a maximized window of its own, on
// a thread of its own with its own message queue, so that the wizard stays responsive meanwhile.
//
// One viewer at a time: the wizard keeps its release-notes button disabled while viewerOpen is set.
#ifndef QUARIX_WIZARD_TEXT_VIEWER_H_
#define QUARIX_WIZARD_TEXT_VIEWER_H_

#include "core/install_context.h"
#include "pm/pm.h"

namespace quarix {

// The id of the viewer's text control, a multi-line edit control and child of the frame.
inline constexpr pm::ULONG kViewerText = 999;
// The window class of the viewer's client window.
inline constexpr pm::PCSZ kViewerClass = "VIEW";

// What a viewer thread is given: the context it reports through (which must outlive the thread) and
// the name of a file in the boot drive's root (which must stay valid for the thread's life).
struct ViewerRequest {
  InstallContext* ctx = nullptr;
  const char* fileName = nullptr;
};

// Thread entry (StartWorkerThread): `request` is a ViewerRequest made with new, which the thread
// owns and deletes. Shows the file, deletes it once the window
// exists (it was extracted only to be shown), runs the window until the user closes it, then clears
// viewerOpen and sends kViewerClosedMessage to the page shown at that moment (wizardWindow) and
// waits until it has been handled. Owns its anchor block and queue, which it releases at its end.
void ViewerThread(void* request);

// Creates the viewer window titled `fileName`, maximized and on top, with its text control, and
// loads the file at `path` into it. When the text control cannot be created, shows (through ctx)
// "Error %lu while
// creating MLE window." with the window system's error code and leaves the frame empty; a file that
// cannot be opened leaves the viewer empty without a message. Returns the frame (0 when even the
// frame could not be created). Call on the viewer thread.
pm::HWND CreateViewerWindow(InstallContext& ctx, const char* fileName, const char* path,
                            pm::HAB hab);

// The window procedure of class "VIEW": keeps the text control (the frame's child kViewerText) over
// the client area, inside the sizing border.
pm::MRESULT ViewerWindowProc(pm::HWND hwnd, pm::ULONG msg, pm::MPARAM mp1, pm::MPARAM mp2);

}  // namespace quarix

#endif  // QUARIX_WIZARD_TEXT_VIEWER_H_
