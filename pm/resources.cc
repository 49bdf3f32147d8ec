// The resource registry and pointer handles.
#include "pm/resources.h"

#include <map>
#include <mutex>

#include "pm/internal.h"

namespace pm {
namespace {

// One process-wide table guarded by mu: the registered modules by handle, and each loaded pointer
// handle mapped to the resource it was loaded from. Each successful WinLoadPointer takes the next
// value of nextPointer.
struct Registry {
  std::mutex mu;
  std::map<HMODULE, const ResourceModule*> modules;
  std::map<HPOINTER, const PointerResource*> pointers;
  HPOINTER nextPointer = 0x10000;
};

Registry& R() {
  static Registry* r = new Registry;  // never destroyed: threads may outlive exit handlers
  return *r;
}

// Linear search; with duplicate ids the first match wins, and an empty span gives null.
template <typename T>
const T* FindIn(std::span<const T> items, ULONG id) {
  for (const T& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

// Only the pointer is stored, so *resources and its spans must outlive every lookup. The lock
// orders registration against concurrent finds.
void RegisterResources(HMODULE module, const ResourceModule* resources) {
  std::lock_guard<std::mutex> lock(R().mu);
  R().modules[module] = resources;
}

const DialogTemplate* FindDialogTemplate(HMODULE module, ULONG id) {
  std::lock_guard<std::mutex> lock(R().mu);
  auto it = R().modules.find(module);
  // An unregistered module gives null, the same as a missing id.
  return it == R().modules.end() ? nullptr : FindIn(it->second->dialogs, id);
}

const BitmapResource* FindBitmap(HMODULE module, ULONG id) {
  std::lock_guard<std::mutex> lock(R().mu);
  auto it = R().modules.find(module);
  return it == R().modules.end() ? nullptr : FindIn(it->second->bitmaps, id);
}

const PointerResource* FindPointer(HMODULE module, ULONG id) {
  std::lock_guard<std::mutex> lock(R().mu);
  auto it = R().modules.find(module);
  return it == R().modules.end() ? nullptr : FindIn(it->second->pointers, id);
}

const PointerResource* PointerFromHandle(HPOINTER pointer) {
  std::lock_guard<std::mutex> lock(R().mu);
  auto it = R().pointers.find(pointer);
  return it == R().pointers.end() ? nullptr : it->second;
}

// The resource is looked up under its own lock, then the lock is taken again to issue a handle.
// Every successful call gets a new handle, even for the same id, so each one needs its own
// WinDestroyPointer. Handles start at 0x10000, so a return of 0 means failure.
HPOINTER WinLoadPointer(HWND, HMODULE module, ULONG id) {
  const PointerResource* p = FindPointer(module, id);
  if (p == nullptr) {
    internal::SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
  }
  std::lock_guard<std::mutex> lock(R().mu);
  HPOINTER h = R().nextPointer++;
  R().pointers[h] = p;
  return h;
}

// An unknown or already destroyed handle fails with PMERR_INVALID_PARAMETER; the resource itself
// stays registered.
BOOL WinDestroyPointer(HPOINTER pointer) {
  std::lock_guard<std::mutex> lock(R().mu);
  if (R().pointers.erase(pointer) == 0) {
    internal::SetError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

}  // namespace pm
