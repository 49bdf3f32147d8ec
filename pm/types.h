// Basic types of the window-system layer, shared by the installer's state and the layer.
#ifndef QUARIX_PM_TYPES_H_
#define QUARIX_PM_TYPES_H_

#include <cstdint>

namespace pm {

using HAB = uint32_t;   // anchor block
using HMQ = uint32_t;   // message queue
using HWND = uint32_t;  // window handle; 0 is none
using ULONG = uint32_t;
using MPARAM = uintptr_t;   // message parameter
using MRESULT = uintptr_t;  // message result

inline constexpr HWND NULLHANDLE = 0;
inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;

}  // namespace pm

#endif  // QUARIX_PM_TYPES_H_
