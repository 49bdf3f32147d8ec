// Paths as the install log records them, made comparable: the full OS/2 path ("C:\VORN\bitmaps",
// "\" separators, "." and ".." applied) and its key, the full path with the letters folded to
// upper case, since the file system finds names without regard to case.
//
// Needs the machine loaded (platform/machine.h); relative paths resolve against the current drive
// and directory of the platform layer.
#ifndef QUARIX_TOOLS_UNINSTALL_RECORDED_PATHS_H_
#define QUARIX_TOOLS_UNINSTALL_RECORDED_PATHS_H_

#include <string>
#include <string_view>

namespace quarix {

// The full path; the text with "/" turned into "\" when the layer cannot make one (a drive letter
// that is not a letter, a path longer than the layer takes).
std::string FullPath(std::string_view recorded);

std::string PathKey(std::string_view fullPath);

// The folder that holds fullPath; empty for a drive root and for a folder right under it (the root
// is the drive itself, never a folder to remove) and for a path without "\".
std::string FolderAbove(const std::string& fullPath);

// The number of "\" in a full path: how deep it lies.
int PathDepth(const std::string& fullPath);

// "os2\drivers" is relative; "C:\x", "C:x" and "\x" are not.
bool IsRelativePath(std::string_view recorded);

}  // namespace quarix

#endif  // QUARIX_TOOLS_UNINSTALL_RECORDED_PATHS_H_
