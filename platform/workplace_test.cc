#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/env.h"
#include "platform/machine.h"
#include "platform/workplace_store.h"
#include "testing/child.h"
#include "testing/machine.h"

namespace platform {
namespace {

// A machine with the file C:\VORN\readme.txt, a shadow's target.
class ShellMachine : public quarix::testing::ScopedMachine {
 public:
  ShellMachine() { Write("C/VORN/readme.txt", "x"); }
};

const DesktopObject* Find(const std::vector<DesktopObject>& all, const std::string& id) {
  for (const auto& o : all) {
    if (o.objectId == id) return &o;
  }
  return nullptr;
}

TEST(Workplace, PredefinedObjectsExistWithoutStore) {
  ShellMachine machine;
  const auto all = ReadDesktop(machine.root());
  for (const char* id : {"<WP_DESKTOP>", "<WP_SYSTEM>", "<WP_CONFIG>", "<WP_INFO>", "<WP_OS2SYS>",
                         "<WP_PROGRAMSFOLDER>", "<WP_NOWHERE>"}) {
    EXPECT_NE(Find(all, id), nullptr) << id;
  }
  EXPECT_FALSE(std::filesystem::exists(machine.root() + "/desktop.db"));
}

struct CreateCase {
  const char* name;
  std::string className, setup, location;
  bool created;
};

// Given a request, the store should make the object only in an existing folder, and a shadow only
// of something that exists.
TEST(Workplace, CreatesOnlyWhereItCan) {
  const CreateCase cases[] = {
      {"on the desktop", "WPFolder", "OBJECTID=<F>;", "<WP_DESKTOP>", true},
      {"in a predefined folder", "WPProgram", "EXENAME=x", "<WP_INFO>", true},
      {"location missing", "WPProgram", "EXENAME=x", "<NO_SUCH>", false},
      {"empty location", "WPProgram", "EXENAME=x", "", false},
      {"location is not a folder", "WPProgram", "EXENAME=x", "<WP_SYSTEM>", false},
      {"empty class", "", "", "<WP_DESKTOP>", false},
      {"shadow of an object", "WPShadow", "SHADOWID=<WP_SYSTEM>;", "<WP_DESKTOP>", true},
      {"shadow of a file", "WPShadow", "SHADOWID=c:\\vorn\\README.TXT;", "<WP_DESKTOP>", true},
      {"shadow of a missing file", "WPShadow", "SHADOWID=C:\\VORN\\nope.txt;", "<WP_DESKTOP>",
       false},
      {"shadow of a missing object", "WPShadow", "SHADOWID=<NOPE>;", "<WP_DESKTOP>", false},
      {"shadow of nothing", "WPShadow", "SHADOWID=;", "<WP_DESKTOP>", false},
  };
  for (const auto& c : cases) {
    ShellMachine machine;
    const ObjectHandle h =
        Os().CreateObject(c.className, "T", c.setup, c.location, CO_UPDATEIFEXISTS);
    EXPECT_EQ(h != 0, c.created) << c.name;
    const auto all = ReadDesktop(machine.root());
    EXPECT_EQ(all.size(), PredefinedDesktopObjects().size() + (c.created ? 1 : 0)) << c.name;
  }
}

// Given an object ID that exists, the option decides: update keeps the handle and location and
// takes the new title and setup, fail refuses, replace makes a new object.
TEST(Workplace, ExistingObjectIdFollowsTheOption) {
  ShellMachine machine;
  ASSERT_NE(Os().CreateObject("WPFolder", "Box", "", "<WP_DESKTOP>", CO_FAILIFEXISTS), 0u);
  const ObjectHandle first = Os().CreateObject("WPProgram", "Old", "EXENAME=a;OBJECTID=<P>",
                                               "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(Os().CreateObject("WPProgram", "New", "objectid=<P>;EXENAME=b", "<WP_INFO>",
                              CO_UPDATEIFEXISTS),
            first);
  auto all = ReadDesktop(machine.root());
  const DesktopObject* p = Find(all, "<P>");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->title, "New");
  EXPECT_EQ(p->setup, "objectid=<P>;EXENAME=b");
  EXPECT_EQ(p->location, "<WP_DESKTOP>");
  EXPECT_EQ(Os().CreateObject("WPProgram", "X", "OBJECTID=<P>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
            0u);
  const ObjectHandle replaced =
      Os().CreateObject("WPProgram", "R", "OBJECTID=<P>", "<WP_INFO>", CO_REPLACEIFEXISTS);
  EXPECT_NE(replaced, 0u);
  EXPECT_NE(replaced, first);
  all = ReadDesktop(machine.root());
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const DesktopObject& o) { return o.objectId == "<P>"; }),
            1);
  EXPECT_EQ(Find(all, "<P>")->location, "<WP_INFO>");
}

// Given objects the installer made, DestroyObject should remove an object by its ID and nothing
// else: never a predefined object, never a folder that still holds objects, and an ID that names
// no object is reported as such.
TEST(Workplace, DestroysByObjectId) {
  ShellMachine machine;
  ASSERT_NE(Os().CreateObject("WPFolder", "Box", "OBJECTID=<BOX>;", "<WP_DESKTOP>", 0), 0u);
  const ObjectHandle program =
      Os().CreateObject("WPProgram", "P", "EXENAME=x;OBJECTID=<P>", "<BOX>", 0);
  ASSERT_NE(program, 0u);
  ASSERT_NE(Os().CreateObject("WPShadow", "S", "SHADOWID=<WP_SYSTEM>;", "<BOX>", 0), 0u);
  EXPECT_EQ(Os().QueryObject("<P>"), program);
  EXPECT_EQ(Os().QueryObject("<p>"), 0u);  // object IDs are compared exactly
  EXPECT_EQ(Os().QueryObject(""), 0u);

  const struct {
    const char* id;
    ApiRet rc;
  } steps[] = {
      {"<BOX>", ERROR_DIR_NOT_EMPTY},  // holds <P> and a shadow without an ID
      {"<P>", NO_ERROR},
      {"<P>", ERROR_FILE_NOT_FOUND},
      {"<BOX>", ERROR_DIR_NOT_EMPTY},  // the shadow is still in it
      {"", ERROR_FILE_NOT_FOUND},
      {"<WP_SYSTEM>", ERROR_ACCESS_DENIED},
      {"<WP_DESKTOP>", ERROR_ACCESS_DENIED},
      {"<WP_NOWHERE>", ERROR_ACCESS_DENIED},
  };
  for (const auto& step : steps) EXPECT_EQ(Os().DestroyObject(step.id), step.rc) << step.id;
  auto all = ReadDesktop(machine.root());
  EXPECT_EQ(Find(all, "<P>"), nullptr);
  EXPECT_NE(Find(all, "<BOX>"), nullptr);
  EXPECT_EQ(all.size(), PredefinedDesktopObjects().size() + 2);

  // Once the shadow is moved out (as a user dragging it elsewhere would), the empty folder goes;
  // its handle is never given out again.
  const ObjectHandle box = Os().QueryObject("<BOX>");
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(ChangeDesktop(machine.root(), [](DesktopStore& store) {
    for (auto& o : store.objects) {
      if (o.location == "<BOX>") o.location = "<WP_DESKTOP>";
    }
    return true;
  }));
  EXPECT_EQ(Os().DestroyObject("<BOX>"), NO_ERROR);
  EXPECT_EQ(Os().QueryObject("<BOX>"), 0u);
  EXPECT_GT(Os().CreateObject("WPFolder", "Box", "OBJECTID=<BOX>;", "<WP_DESKTOP>", 0), box);
}

// Titles and setup strings keep every character through the store, line breaks and tabs too.
TEST(Workplace, StoreKeepsEveryCharacter) {
  ShellMachine machine;
  const std::string title = "A^B\tC\\D\nE\rF";
  const std::string setup = "OBJECTID=<T\\1>;X=\t;";
  ASSERT_NE(Os().CreateObject("WPFolder", title, setup, "<WP_DESKTOP>", CO_UPDATEIFEXISTS), 0u);
  const auto all = ReadDesktop(machine.root());
  const DesktopObject* o = Find(all, "<T\\1>");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->title, title);
  EXPECT_EQ(o->setup, setup);
}

// Given several processes creating objects at once, none of the objects is lost and every handle is
// distinct.
TEST(Workplace, ConcurrentProcessesLoseNothing) {
  ShellMachine machine;
  constexpr int kProcesses = 4, kObjects = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(quarix::testing::StartChild([p] {
      int failures = 0;
      for (int i = 0; i < kObjects; ++i) {
        const std::string id = "<O" + std::to_string(p) + "_" + std::to_string(i) + ">";
        if (Os().CreateObject("WPFolder", id, "OBJECTID=" + id, "<WP_DESKTOP>",
                              CO_UPDATEIFEXISTS) == 0) {
          ++failures;
        }
      }
      return failures;
    }));
  }
  for (pid_t pid : children) EXPECT_EQ(quarix::testing::WaitChild(pid), 0);
  const auto all = ReadDesktop(machine.root());
  EXPECT_EQ(all.size(), PredefinedDesktopObjects().size() + kProcesses * kObjects);
  std::set<ObjectHandle> handles;
  for (const auto& o : all) handles.insert(o.handle);
  EXPECT_EQ(handles.size(), all.size());
}

TEST(SetupValue, FindsKeysWithoutRegardToCase) {
  EXPECT_EQ(SetupValue("EXENAME=a;ObjectID=<X>;OPEN=NO;", "OBJECTID"), "<X>");
  EXPECT_EQ(SetupValue(";OBJECTID=<Y>", "OBJECTID"), "<Y>");
  EXPECT_EQ(SetupValue("NOOBJECTID=<Z>;", "OBJECTID"), "");
  EXPECT_EQ(SetupValue("", "OBJECTID"), "");
}

}  // namespace
}  // namespace platform
