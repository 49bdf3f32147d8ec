/*
 * Turns the machine's PCI bus and the driver table into a PciCheckResult and its message.
 * DeterminePciCheckResult enumerates the PCI functions, picks the display adapter and looks its
 * IDs up in the table; CheckDisplayAdapter surrounds it with extracting the table into the boot
 * root, showing the expanded message and deleting the table again.
 */
#include "hardware/pci_check.h"

#include <cstdio>
#include <vector>

#include "core/exit_codes.h"
#include "core/messages.h"
#include "core/variables.h"
#include "hardware/driver_table.h"
#include "hardware/pci_devices.h"
#include "payload/extract.h"
#include "platform/env.h"

namespace quarix {

namespace {

constexpr char kTableName[] = "driver.tab";

// %PRODUCT% is a variable that ExpandVariables replaces before the text is shown.
constexpr char kNoAdapterMessage[] =
    "No PCI display device has been detected in your system. Non-PCI display devices cannot be "
    "automatically detected during the installation process.  %PRODUCT% supports most non-PCI "
    "devices, but you will need to complete the %PRODUCT% installation to determine if your "
    "graphics chip is fully supported. If your chip is not supported directly, %PRODUCT% will not "
    "be hardware accelerated, but it should still be able to display high resolution modes using "
    "your graphics chip's built-in VESA BIOS.";

constexpr char kUnsupportedMessage[] =
    "Unsupported PCI display device detected. %PRODUCT% does not currently support your graphics "
    "chip in hardware accelerated mode. If you choose to continue installation, %PRODUCT% will not "
    "be hardware accelerated, but it should still be able to display high resolution modes using "
    "your graphics chip's built-in VESA BIOS.";

}  // namespace

const char* PciCheckMessage(int result) {
  switch (result) {
    case kPciNoAdapter:
      return kNoAdapterMessage;
    case kPciNotListed:
    case kPciListedUnsupported:
      return kUnsupportedMessage;
    default:
      return nullptr;
  }
}

int DeterminePciCheckResult(const std::string& tablePath) {
  // The first call, without a list, only counts; the list is then sized to that count and each
  // slot's size set, because EnumeratePciDevices bounds every copy by it.
  const uint32_t count = EnumeratePciDevices(nullptr, 0);
  if (count == 0) return kPciNoAdapter;
  std::vector<PciDeviceRecord> list(count);
  for (PciDeviceRecord& record : list) record.size = kPciRecordSize;
  const uint32_t stored = EnumeratePciDevices(list.data(), count);
  // Only the records the second scan actually stored are searched.
  if (stored == 0) return kPciNoAdapter;
  const PciDeviceRecord* adapter = SelectDisplayDevice(list.data(), stored);
  // Checked before the table is opened, so a machine without an adapter gets kPciNoAdapter even
  // when the table is missing.
  if (adapter == nullptr) return kPciNoAdapter;

  platform::File table;
  if (platform::Os().OpenFile(tablePath, "rb", &table) != platform::NO_ERROR) return kPciNoTable;
  bool supported = false;
  const int found = LookUpDriverTable(*adapter, table, &supported);
  // Closed before found is examined, so every return below leaves the table file closed.
  table.Close();
  // A table that cannot be held in memory tells nothing about the adapter; it is treated like a
  // missing one rather than reported as "unsupported".
  if (found < 0) return kPciNoTable;
  if (found == 0) return kPciNotListed;
  return supported ? kPciSupported : kPciListedUnsupported;
}

ExitCode CheckDisplayAdapter(InstallContext& ctx) {
  ChangeToBootRoot(ctx);
  ctx.env().DeleteFile(kTableName);  // an older copy must not stand in for the new one
  // Other extraction outcomes continue; a table that did not come out makes the open fail, giving
  // kPciNoTable, which shows nothing.
  if (ExtractSingleFile(ctx, kTableName) == SingleFileResult::kNoArchive)
    return ExitCode::kNoMarker;
  const int result = DeterminePciCheckResult(kTableName);
  if (const char* message = PciCheckMessage(result)) {
    // The expanded text is shown as it stands: a "%" in a variable's value is no format.
    ShowMessage(ctx, "%s", ExpandVariables(ctx.state, message).c_str());
  }
  ctx.env().DeleteFile(kTableName);
  return ExitCode::kNormal;
}

}  // namespace quarix
