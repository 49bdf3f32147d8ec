// `quarix-machine desktop DIR`: the machine's Workplace Shell objects as a
// tree, one object a line, indented under the folder that holds it.
#include "tools/machine/desktop.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/machine.h"

namespace quarix {

namespace {

std::string Describe(const platform::DesktopObject& o) {
  return o.className + " \"" + o.title + "\" " + (o.objectId.empty() ? "(no id)" : o.objectId) +
         " in " + (o.location.empty() ? "-" : o.location) + " setup \"" + o.setup + "\"";
}

}  // namespace

std::string FormatDesktopTree(const std::vector<platform::DesktopObject>& objects) {
  std::string out;
  std::set<size_t> shown;
  std::function<void(size_t, int)> show = [&](size_t index, int depth) {
    if (!shown.insert(index).second) return;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + Describe(objects[index]) + "\n";
    const std::string& id = objects[index].objectId;
    if (id.empty()) return;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].location == id) show(i, depth + 1);
    }
  };
  auto isKnown = [&](const std::string& location) {
    for (const auto& o : objects) {
      if (!o.objectId.empty() && o.objectId == location) return true;
    }
    return false;
  };
  // Roots first (no location), then objects whose folder is not in the store.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].location.empty()) show(i, 0);
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!isKnown(objects[i].location)) show(i, 0);
  }
  for (size_t i = 0; i < objects.size(); ++i) show(i, 0);  // left: a loop of locations
  return out;
}

int MachineDesktopCommand(const std::string& dir) {
  platform::Machine machine;
  std::string error;
  if (!platform::LoadMachine(dir, &machine, &error)) {
    std::fprintf(stderr, "quarix-machine: %s\n", error.c_str());
    return 1;
  }
  std::fputs(FormatDesktopTree(platform::ReadDesktop(machine.root)).c_str(), stdout);
  return 0;
}

}  // namespace quarix
