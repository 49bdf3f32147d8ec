// Filling a multi-line edit control from a file, in pieces through an import buffer.
#ifndef QUARIX_WIZARD_MLE_IMPORT_H_
#define QUARIX_WIZARD_MLE_IMPORT_H_

#include <string>

#include "pm/pm.h"

namespace quarix {

// The size of one piece.
inline constexpr size_t kImportPieceBytes = 1024;

// Opens the file at `path` (an OS/2 path) for binary reading and imports it into `mle` piece by
// piece, each at the end of what came before. False when the file cannot be opened (the control is
// left as it was). Call on the control's thread or any thread that may send to it.
bool ImportFileIntoMle(pm::HWND mle, const std::string& path);

}  // namespace quarix

#endif  // QUARIX_WIZARD_MLE_IMPORT_H_
