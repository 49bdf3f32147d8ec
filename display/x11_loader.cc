/*
 * Finds the x11 display module on disk, loads it with dlopen and calls its attach entry point with
 * a table of the layer's functions. X11ModuleCandidates gives the paths in search order.
 * AttachX11Display skips paths that do not exist and stops at the first that does, whether or not
 * it loads. It then looks up the entry point and passes it the host table and the display name.
 */
#include "display/x11_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "display/x11/module.h"
#include "pm/display.h"
#include "pm/input.h"
#include "pm/pm.h"
#include "pm/resources.h"

#ifndef QUARIX_MODULE_DIR
#define QUARIX_MODULE_DIR ""
#endif

namespace quarix_display {
namespace {

// The layer's functions for the module; lives as long as the process.
const x11::Host* HostTable() {
  // Built once, on the first call, by the lambda; every call returns the address of the same
  // static table.
  static const x11::Host host = [] {
    x11::Host h;
    h.AddObserver = pm::AddObserver;
    h.QueryWindowInfo = pm::QueryWindowInfo;
    h.ChildWindows = pm::ChildWindows;
    h.VisibleTopLevelWindows = pm::VisibleTopLevelWindows;
    h.QueryControlView = pm::QueryControlView;
    h.SetDialogFontMetrics = pm::SetDialogFontMetrics;
    h.SetScreenSize = pm::SetScreenSize;
    h.PostInput = pm::PostInput;
    h.InputDone = pm::InputDone;
    h.WinQueryFocus = pm::WinQueryFocus;
    h.WinQuerySysValue = pm::WinQuerySysValue;
    h.FindBitmap = pm::FindBitmap;
    h.PointerFromHandle = pm::PointerFromHandle;
    return h;
  }();
  return &host;
}

std::string ExecutableDir() {
  std::error_code ec;
  // On error, such as no /proc, the empty result makes the caller skip both this folder and the
  // one above it.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::vector<std::string> X11ModuleCandidates() {
  // A set, non-empty variable replaces the whole search list with that single path.
  if (const char* module = std::getenv("QUARIX_X11_MODULE"); module && *module) return {module};
  std::vector<std::string> out;
  const std::string own = ExecutableDir();
  // Example: an executable in /opt/q/bin gives own /opt/q/bin and above /opt/q.
  const std::string above = own.empty() ? own : std::filesystem::path(own).parent_path().string();
  for (const std::string& dir : {own, above, std::string(QUARIX_MODULE_DIR)}) {
    if (dir.empty()) continue;
    std::string path = dir + "/" + x11::kModuleName;
    // Only an adjacent duplicate is dropped, such as a configured folder equal to the one above.
    if (out.empty() || out.back() != path) out.push_back(path);
  }
  return out;
}

bool AttachX11Display(const std::string& displayName, std::string* error) {
  void* module = nullptr;
  std::string reason = "no candidate path";
  for (const std::string& path : X11ModuleCandidates()) {
    if (access(path.c_str(), F_OK) != 0) {
      reason = path + " does not exist";
      continue;
    }
    // The module's own symbols stay private to it (RTLD_LOCAL).
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) break;
    const char* why = dlerror();
    reason = why ? why : path + " cannot be loaded";
    break;  // a module that exists but does not load is the one to report
  }
  if (module == nullptr) {
    *error = "the x11 display cannot be loaded (" + reason + ")";
    return false;
  }
  auto attach = reinterpret_cast<x11::AttachFunction>(dlsym(module, x11::kAttachSymbol));
  if (attach == nullptr) {
    *error = "the x11 display module has no entry point " + std::string(x11::kAttachSymbol);
    return false;
  }
  // Starts empty, so a failure that writes no message yields an empty reason.
  char message[512] = "";
  if (!attach(HostTable(), displayName.empty() ? nullptr : displayName.c_str(), message,
              sizeof message)) {
    *error = message;
    return false;
  }
  // The module stays loaded: its threads run until the process ends.
  return true;
}

}  // namespace quarix_display
