// The Workplace Shell stand-in: WinCreateObject over the machine's object
// store.
#include "platform/workplace.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/workplace_store.h"

namespace platform {

namespace {

DesktopObject* FindById(std::vector<DesktopObject>& objects,
                        const std::string& id) {
  if (id.empty()) return nullptr;
  for (DesktopObject& object : objects) {
    if (object.objectId == id) return &object;
  }
  return nullptr;
}

// A shadow stands for an existing object (by object ID) or an existing file or
// folder.
bool ShadowTargetExists(std::vector<DesktopObject>& objects,
                        const std::string& target) {
  if (target.empty()) return false;
  if (target.front() == '<') return FindById(objects, target) != nullptr;
  FileStatus status;
  return Files().Stat(target, &status);
}

class StoreWorkplace : public Workplace {
 public:
  ObjectHandle CreateObject(const std::string& className,
                            const std::string& title, const std::string& setup,
                            const std::string& location,
                            uint32_t option) override {
    if (className.empty()) return 0;
    // The lock file serialises processes; the mutex the threads of this one
    // (flock locks belong to the open file, so two threads would not exclude
    // each other).
    std::lock_guard<std::mutex> guard(mutex_);
    ObjectHandle result = 0;
    const std::string id = SetupValue(setup, "OBJECTID");
    const bool stored =
        ChangeDesktop(CurrentMachine().root, [&](DesktopStore& store) {
          std::vector<DesktopObject>& objects = store.objects;
          if (DesktopObject* existing = FindById(objects, id)) {
            if (option == CO_FAILIFEXISTS) return false;
            if (option == CO_UPDATEIFEXISTS) {
              existing->title = title;
              existing->setup = setup;
              result = existing->handle;
              return true;
            }
            // CO_REPLACEIFEXISTS: the old object goes, the new one is made
            // below.
          }
          DesktopObject* folder = FindById(objects, location);
          if (folder == nullptr || !IsFolderClass(folder->className))
            return false;
          if (className == "WPShadow" &&
              !ShadowTargetExists(objects, SetupValue(setup, "SHADOWID"))) {
            return false;
          }
          if (!id.empty()) {
            std::erase_if(objects, [&](const DesktopObject& o) {
              return o.objectId == id;
            });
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

 private:
  std::mutex mutex_;
};

StoreWorkplace& RealWorkplace() {
  static auto* workplace = new StoreWorkplace;
  return *workplace;
}

std::atomic<Workplace*> replacement{nullptr};

}  // namespace

Workplace& Shell() {
  Workplace* shell = replacement.load();
  return shell != nullptr ? *shell : RealWorkplace();
}

void SetWorkplace(Workplace* workplace) { replacement.store(workplace); }

std::vector<DesktopObject> ReadDesktop(const std::string& machineDir) {
  // No lock: writers replace the store with a rename, so a reader sees a whole
  // store.
  return LoadDesktopUnlocked(machineDir).objects;
}

}  // namespace platform
