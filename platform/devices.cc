// The devices of the emulated machine: OEMHLP$ (PCI configuration space from the host or a fixture)
// and DOS$ (restart: a line in MACHINE/reboot.log and the end of the process).
#include "platform/devices.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "platform/devices_pci.h"
#include "platform/machine.h"
#include "platform/machine_env.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr uint32_t kOemhlpCategory = 0x80;
constexpr uint32_t kPciServices = 0x0B;
constexpr uint8_t kPciBiosInfo = 0;
constexpr uint8_t kPciReadConfig = 3;
constexpr uint8_t kPciSuccessful = 0x00;
constexpr uint8_t kPciNotSupported = 0x81;
constexpr uint32_t kDosCategory = 0xD5;
constexpr uint32_t kDosRestart = 0xAB;

enum class Kind { kOemhlp, kDos };

struct DeviceState {
  Kind kind;
  // Read once at open, as a driver would see a bus that does not change; shared so that a request
  // does not copy it.
  std::shared_ptr<const PciBus> bus;
};

bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = ToUpperAscii(a[i]);
    if (c == '/') c = '\\';
    if (c != b[i]) return false;
  }
  return true;
}

[[noreturn]] void Restart() {
  const std::string log = CurrentMachine().root + "/reboot.log";
  if (FILE* out = std::fopen(log.c_str(), "ab")) {
    char stamp[32] = "";
    const time_t now = std::time(nullptr);
    struct tm utc;
    if (gmtime_r(&now, &utc) != nullptr)
      std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::fprintf(out, "%s restart requested by process %ld\n", stamp, static_cast<long>(getpid()));
    std::fclose(out);
  }
  // A restart does not return; the program's entry point decides how its process goes.
  EndProcess(0);
}

// Devices opened by this process.
struct OpenDevices {
  std::mutex mutex;
  std::map<DeviceHandle, DeviceState> open;
  DeviceHandle next = 1;
};

OpenDevices& Opened() {
  static auto* opened = new OpenDevices;
  return *opened;
}

}  // namespace

ApiRet MachineServices::OpenDevice(const std::string& name, DeviceHandle* handle) {
  const MachineSettings& settings = CurrentMachine().settings;
  DeviceState device;
  if (SameName(name, "OEMHLP$") || SameName(name, "\\DEV\\OEMHLP$")) {
    if (settings.oemhlp == "none") return ERROR_FILE_NOT_FOUND;
    std::string error;
    auto bus = std::make_shared<PciBus>();
    if (!LoadPciBus(settings.oemhlp, CurrentMachine().root, bus.get(), &error)) {
      // A broken fixture is a mistake in the machine's set-up: say so where its owner looks, and
      // behave like a driver that could not start.
      std::fprintf(stderr, "quarix: %s\n", error.c_str());
      return ERROR_OPEN_FAILED;
    }
    device.kind = Kind::kOemhlp;
    device.bus = std::move(bus);
  } else if (SameName(name, "\\DEV\\DOS$") || SameName(name, "DOS$")) {
    if (!settings.dos) return ERROR_FILE_NOT_FOUND;
    device.kind = Kind::kDos;
  } else {
    return ERROR_FILE_NOT_FOUND;
  }
  std::lock_guard<std::mutex> guard(Opened().mutex);
  *handle = Opened().next++;
  Opened().open.emplace(*handle, std::move(device));
  return NO_ERROR;
}

ApiRet MachineServices::DevIoCtl(DeviceHandle handle, uint32_t category, uint32_t function,
                                 const void* parameters, uint32_t parameterLength, void* data,
                                 uint32_t dataLength) {
  Kind kind;
  std::shared_ptr<const PciBus> shared;
  {
    std::lock_guard<std::mutex> guard(Opened().mutex);
    auto it = Opened().open.find(handle);
    if (it == Opened().open.end()) return ERROR_INVALID_HANDLE;
    kind = it->second.kind;
    shared = it->second.bus;
  }
  if (kind == Kind::kDos) {
    if (category != kDosCategory || function != kDosRestart) return ERROR_INVALID_FUNCTION;
    Restart();
  }
  if (category != kOemhlpCategory || function != kPciServices) return ERROR_INVALID_FUNCTION;
  const PciBus& bus = *shared;
  const auto* p = static_cast<const uint8_t*>(parameters);
  auto* d = static_cast<uint8_t*>(data);
  if (p == nullptr || parameterLength < 1 || d == nullptr) return ERROR_INVALID_PARAMETER;
  switch (p[0]) {
    case kPciBiosInfo:
      if (dataLength < 5) return ERROR_INVALID_PARAMETER;
      if (!bus.present) {
        std::memset(d, 0, 5);
        d[0] = kPciNotSupported;
        return NO_ERROR;
      }
      d[0] = kPciSuccessful;
      d[1] = 0x01;  // configuration mechanism #1
      d[2] = 0x02;  // PCI BIOS 2.10
      d[3] = 0x10;
      d[4] = bus.lastBus;
      return NO_ERROR;
    case kPciReadConfig: {
      if (parameterLength < 5 || dataLength < 5) return ERROR_INVALID_PARAMETER;
      const uint32_t busNumber = p[1], deviceFunction = p[2], offset = p[3], size = p[4];
      if ((size != 1 && size != 2 && size != 4) || offset % size != 0) {
        return ERROR_INVALID_PARAMETER;
      }
      uint32_t value = 0xFFFFFFFFu >> (32 - 8 * size);  // nothing answers at this address
      auto it = bus.functions.find(busNumber << 8 | deviceFunction);
      if (it != bus.functions.end()) {
        value = 0;  // registers beyond the standard header read as 0
        for (uint32_t i = 0; i < size && offset + i < it->second.size(); ++i) {
          value |= static_cast<uint32_t>(it->second[offset + i]) << (8 * i);
        }
      }
      d[0] = kPciSuccessful;
      for (int i = 0; i < 4; ++i) d[1 + i] = static_cast<uint8_t>(value >> (8 * i));
      return NO_ERROR;
    }
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

ApiRet MachineServices::CloseDevice(DeviceHandle handle) {
  std::lock_guard<std::mutex> guard(Opened().mutex);
  return Opened().open.erase(handle) == 1 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

}  // namespace platform
