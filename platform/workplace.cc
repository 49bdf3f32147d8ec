// The Workplace Shell stand-in: WinCreateObject, WinQueryObject and WinDestroyObject over the
// machine's object store.
#include "platform/workplace.h"

#include <algorithm>
#include <mutex>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/workplace_store.h"

namespace platform {

namespace {

DesktopObject* FindById(std::vector<DesktopObject>& objects, const std::string& id) {
  if (id.empty()) return nullptr;
  for (DesktopObject& object : objects) {
    if (object.objectId == id) return &object;
  }
  return nullptr;
}

// A shadow stands for an existing object (by object ID) or an existing file or folder.
bool ShadowTargetExists(std::vector<DesktopObject>& objects, const std::string& target) {
  if (target.empty()) return false;
  if (target.front() == '<') return FindById(objects, target) != nullptr;
  FileStatus status;
  return Os().QueryPathInfo(target, &status) == NO_ERROR;
}

// The lock file serialises processes; this mutex the threads of this one (flock locks belong to the
// open file, so two threads would not exclude each other).
std::mutex g_storeMutex;

}  // namespace

ObjectHandle MachineServices::CreateObject(const std::string& className, const std::string& title,
                                           const std::string& setup, const std::string& location,
                                           uint32_t option) {
  if (className.empty()) return 0;
  // The lock file serialises processes; the mutex the threads of this one (flock locks belong to
  // the open file, so two threads would not exclude each other).
  std::lock_guard<std::mutex> guard(g_storeMutex);
  ObjectHandle result = 0;
  const std::string id = SetupValue(setup, "OBJECTID");
  const bool stored = ChangeDesktop(CurrentMachine().root, [&](DesktopStore& store) {
    std::vector<DesktopObject>& objects = store.objects;
    if (DesktopObject* existing = FindById(objects, id)) {
      if (option == CO_FAILIFEXISTS) return false;
      if (option == CO_UPDATEIFEXISTS) {
        existing->title = title;
        existing->setup = setup;
        result = existing->handle;
        return true;
      }
      // CO_REPLACEIFEXISTS: the old object goes, the new one is made below.
    }
    DesktopObject* folder = FindById(objects, location);
    if (folder == nullptr || !IsFolderClass(folder->className)) return false;
    if (className == "WPShadow" && !ShadowTargetExists(objects, SetupValue(setup, "SHADOWID"))) {
      return false;
    }
    if (!id.empty()) {
      std::erase_if(objects, [&](const DesktopObject& o) { return o.objectId == id; });
    }
    const ObjectHandle next = store.nextHandle++;
    DesktopObject created;
    created.handle = next;
    created.className = className;
    created.title = title;
    created.objectId = id;
    created.location = location;
    created.setup = setup;
    objects.push_back(created);
    result = next;
    return true;
  });
  return stored ? result : 0;
}

ObjectHandle MachineServices::QueryObject(const std::string& objectId) {
  if (objectId.empty()) return 0;
  // No lock: writers replace the store with a rename, so a reader sees a whole store.
  std::vector<DesktopObject> objects = LoadDesktopUnlocked(CurrentMachine().root).objects;
  const DesktopObject* object = FindById(objects, objectId);
  return object != nullptr ? object->handle : 0;
}

ApiRet MachineServices::DestroyObject(const std::string& objectId) {
  if (objectId.empty()) return ERROR_FILE_NOT_FOUND;
  std::lock_guard<std::mutex> guard(g_storeMutex);
  ApiRet result = NO_ERROR;
  const bool stored = ChangeDesktop(CurrentMachine().root, [&](DesktopStore& store) {
    std::vector<DesktopObject>& objects = store.objects;
    const DesktopObject* object = FindById(objects, objectId);
    if (object == nullptr) {
      result = ERROR_FILE_NOT_FOUND;
      return false;
    }
    if (IsPredefinedObjectId(objectId)) {
      result = ERROR_ACCESS_DENIED;
      return false;
    }
    // WinDestroyObject would take a folder's contents with it; here a folder goes only empty, so
    // that objects somebody else put into it are never lost with it.
    const bool holdsObjects = std::any_of(objects.begin(), objects.end(), [&](const auto& other) {
      return other.location == objectId;
    });
    if (holdsObjects) {
      result = ERROR_DIR_NOT_EMPTY;
      return false;
    }
    const ObjectHandle handle = object->handle;
    std::erase_if(objects, [&](const DesktopObject& o) { return o.handle == handle; });
    return true;
  });
  if (!stored) return ERROR_WRITE_FAULT;
  return result;
}

std::vector<DesktopObject> ReadDesktop(const std::string& machineDir) {
  // No lock: writers replace the store with a rename, so a reader sees a whole store.
  return LoadDesktopUnlocked(machineDir).objects;
}

}  // namespace platform
