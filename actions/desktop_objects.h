// The Workplace Shell objects the header lists.
#ifndef QUARIX_ACTIONS_DESKTOP_OBJECTS_H_
#define QUARIX_ACTIONS_DESKTOP_OBJECTS_H_

namespace quarix {

// Creates the folders, programs, shadows and other objects of the header and records each.
void CreateDesktopObjects();

}  // namespace quarix

#endif  // QUARIX_ACTIONS_DESKTOP_OBJECTS_H_
