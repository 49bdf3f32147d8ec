#include "core/install_state.h"

namespace quarix {

namespace {
InstallState* g_state = new InstallState();  // lives until the process ends
}  // namespace

InstallState& State() { return *g_state; }

void ResetState() {
  // The record holds atomics, so it is rebuilt rather than assigned.
  InstallState* old = g_state;
  g_state = new InstallState();
  delete old;
}

}  // namespace quarix
