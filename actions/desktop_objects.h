// The Workplace Shell objects the header lists.
#ifndef QUARIX_ACTIONS_DESKTOP_OBJECTS_H_
#define QUARIX_ACTIONS_DESKTOP_OBJECTS_H_

#include <cstddef>
#include <string>

#include "core/install_context.h"
#include "platform/env.h"

namespace quarix {

// Creates the folders, programs, shadows and other objects of ctx's header and records each. Runs
// on the wizard thread (or the main thread when unattended) after the install run. Every entry gets
// its record after its creation attempt, whether or not the object could be created. 0; 1 when a
// record could not be written to the install log (reported with ReportLogWriteFailure; no further
// object is created), or when a list does not fit its buffers after expansion (reported; that
// list is not applied, the others are).
int CreateDesktopObjects(InstallContext& ctx);

// Setup strings are built in buffers of 200 bytes (400 for shadows). An entry whose setup string
// does not fit is not created (the operation returns 0 without asking the Workplace Shell); its
// record is still written, like that of any other failed entry.
inline constexpr size_t kMaxSetupChars = 199;
inline constexpr size_t kMaxShadowSetupChars = 399;

// One entry each, fields in the list's order; each builds the setup string, asks the Workplace
// Shell with CO_UPDATEIFEXISTS and returns the object's handle, 0 on failure.
platform::ObjectHandle CreateFolderObject(const std::string& title, const std::string& iconFile,
                                          const std::string& location, const std::string& objectId,
                                          const std::string& setup);
platform::ObjectHandle CreateProgramObject(const std::string& title, const std::string& executable,
                                           const std::string& iconFile, const std::string& location,
                                           const std::string& objectId, const std::string& setup);
platform::ObjectHandle CreateShadowObject(const std::string& title, const std::string& target,
                                          const std::string& location, const std::string& objectId);
// Does not ask the Workplace Shell at all when className is empty (returns 0).
platform::ObjectHandle CreateClassObject(const std::string& title, const std::string& className,
                                         const std::string& location, const std::string& objectId,
                                         const std::string& setup);

}  // namespace quarix

#endif  // QUARIX_ACTIONS_DESKTOP_OBJECTS_H_
