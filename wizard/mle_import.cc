#include "wizard/mle_import.h"

#include <cstdio>

#include "platform/env.h"
#include "pm/controls.h"

namespace quarix {

bool ImportFileIntoMle(pm::HWND mle, const std::string& path) {
  platform::File file;
  if (platform::Os().OpenFile(path, "rb", &file) != platform::NO_ERROR) return false;
  // The control reads each piece from this buffer when it is told to import.
  char buffer[kImportPieceBytes];
  pm::WinSendMsg(mle, pm::MLM_SETIMPORTEXPORT, pm::MPFROMP(buffer), sizeof buffer);
  pm::IPT insertion = -1;
  // A read that fails ends the import with what came before it, as the end of the file does.
  size_t read = 0;
  while (file.Read(buffer, sizeof buffer, &read) == platform::NO_ERROR && read > 0) {
    pm::WinSendMsg(mle, pm::MLM_IMPORT, pm::MPFROMP(&insertion), read);
  }
  return true;
}

}  // namespace quarix
