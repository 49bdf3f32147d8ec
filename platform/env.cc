#include "platform/env.h"

#include <atomic>

#include "platform/machine_env.h"

namespace platform {

namespace {
// The override of the innermost live ScopedEnv; null for the machine's services.
std::atomic<Env*> g_override{nullptr};
}  // namespace

Env& MachineEnv() {
  static auto* services = new MachineServices;  // never destroyed: threads may outlive exit
  return *services;
}

Env& Os() {
  Env* env = g_override.load(std::memory_order_acquire);
  return env != nullptr ? *env : MachineEnv();
}

ScopedEnv::ScopedEnv(Env* env) : previous_(g_override.exchange(env)) {}

ScopedEnv::~ScopedEnv() { g_override.store(previous_); }

}  // namespace platform
