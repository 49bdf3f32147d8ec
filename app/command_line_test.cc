#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarix {
namespace {

std::string Show(const std::optional<std::string>& value) {
  return value ? "\"" + *value + "\"" : "-";
}

// Everything the parse understood, in one line, so that a table row states it whole.
std::string Summary(const CommandLine& line) {
  return std::string(line.unattended ? "U" : "wizard") + (line.usage ? " usage" : "") +
         " T=" + Show(line.target) + " R=" + Show(line.responseFile) +
         " L1=" + Show(line.messageLog) + " W=" + Show(line.choicesFile);
}

// Given the arguments after the program name, the parse should give this mode, these values and
// this refusal: "/U" exactly as before (first argument, "/" only, any case), the other switches
// anywhere, with "/" or "-", in any case, each once, and every other argument ignored.
TEST(CommandLineTest, Table) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string summary;
    std::string error;  // empty: accepted
  } cases[] = {
      // The run mode as it always was.
      {{}, "wizard T=- R=- L1=- W=-", ""},
      {{"/U"}, "U T=- R=- L1=- W=-", ""},
      {{"/u"}, "U T=- R=- L1=- W=-", ""},
      {{"-U"}, "wizard T=- R=- L1=- W=-", ""},
      {{"U"}, "wizard T=- R=- L1=- W=-", ""},
      {{"/Unattended"}, "wizard T=- R=- L1=- W=-", ""},
      {{"/U", "anything else"}, "U T=- R=- L1=- W=-", ""},
      {{"x", "/U"}, "wizard T=- R=- L1=- W=-", ""},
      // The switches, with either lead and in any case; values kept as written.
      {{"/U", "/T:D:\\APPS\\VORN"}, "U T=\"D:\\APPS\\VORN\" R=- L1=- W=-", ""},
      {{"/U", "-t:d:\\apps\\vorn\\"}, "U T=\"d:\\apps\\vorn\\\" R=- L1=- W=-", ""},
      {{"/U", "/R:C:\\VORN.RSP", "-l1:C:\\LOGS\\A B.LOG"},
       "U T=- R=\"C:\\VORN.RSP\" L1=\"C:\\LOGS\\A B.LOG\" W=-",
       ""},
      {{"/w:vorn.rsp"}, "wizard T=- R=- L1=- W=\"vorn.rsp\"", ""},
      {{"/T:E:\\X", "/r:C:\\A.RSP"}, "wizard T=\"E:\\X\" R=\"C:\\A.RSP\" L1=- W=-", ""},
      // The target may be empty here: the destination check refuses it with its own words.
      {{"/U", "/T:"}, "U T=\"\" R=- L1=- W=-", ""},
      // Usage anywhere.
      {{"/?"}, "wizard usage T=- R=- L1=- W=-", ""},
      {{"/U", "-?"}, "U usage T=- R=- L1=- W=-", ""},
      // Words that only look like switches stay ignored.
      {{"/U", "/Tx", "/Reboot", "/L2:C:\\X.LOG", "-Wait", "/", "-"}, "U T=- R=- L1=- W=-", ""},
      // Refusals.
      {{"/U", "/T:C:\\A", "-T:C:\\B"},
       "U T=\"C:\\A\" R=- L1=- W=-",
       "The switch /T: is given more than once."},
      {{"/U", "/R:A.RSP", "/r:A.RSP"},
       "U T=- R=\"A.RSP\" L1=- W=-",
       "The switch /R: is given more than once."},
      {{"/U", "/T"},
       "U T=- R=- L1=- W=-",
       "The switch \"/T\" needs a \":\" and a value, as in /T:D:\\APPS\\VORN."},
      {{"/U", "-l1"},
       "U T=- R=- L1=- W=-",
       "The switch \"-l1\" needs a \":\" and a value, as in /L1:C:\\VORN.LOG."},
      {{"/U", "/R:"},
       "U T=- R=\"\" L1=- W=-",
       "The switch /R: needs a file name, as in /R:C:\\VORN.RSP."},
      {{"/L1:"},
       "wizard T=- R=- L1=\"\" W=-",
       "The switch /L1: needs a file name, as in /L1:C:\\VORN.LOG."},
      {{"/U", "/W:C:\\VORN.RSP"},
       "U T=- R=- L1=- W=\"C:\\VORN.RSP\"",
       "The switch /W: records the choices made in the wizard; it cannot be used with /U."},
      // The first refusal is the one told; the rest of the line is still understood.
      {{"/U", "/T", "/L1:C:\\A.LOG", "/L1:C:\\B.LOG"},
       "U T=- R=- L1=\"C:\\A.LOG\" W=-",
       "The switch \"/T\" needs a \":\" and a value, as in /T:D:\\APPS\\VORN."},
  };
  for (const Case& c : cases) {
    std::string args;
    for (std::string_view a : c.arguments) args += std::string(a) + " ";
    SCOPED_TRACE(args);
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(Summary(line), c.summary);
    EXPECT_EQ(line.error, c.error);
  }
}

// Given file names at and beyond the 399 characters of a path, the parse should take the one that
// fits and refuse the longer with a sentence that says the limit.
TEST(CommandLineTest, FileNamesLongerThanAPathAreRefused) {
  const std::string fits = "C:\\" + std::string(396, 'a');
  const std::string tooLong = fits + "b";
  for (const char* name : {"/R:", "/L1:", "/W:"}) {
    SCOPED_TRACE(name);
    const std::string ok = name + fits;
    const std::string bad = name + tooLong;
    EXPECT_EQ(ParseCommandLine({ok}).error, "");
    EXPECT_EQ(ParseCommandLine({bad}).error, std::string("The file name of ") + name +
                                                 " is too long: it may have at most 399 "
                                                 "characters.");
  }
}

// Given the usage, it should name every switch and every exit code, in lines that fit a console of
// 80 columns.
TEST(CommandLineTest, UsageNamesEverySwitchAndExitCode) {
  const std::string usage = UsageText("vorn-setup.exe");
  EXPECT_EQ(
      usage.rfind("Usage: vorn-setup.exe [/U] [/T:path] [/R:file] [/L1:file] [/W:file] [/?]\n", 0),
      0u);
  for (const char* text :
       {"  /U ", "  /T:path ", "  /R:file ", "  /L1:file ", "  /W:file ", "  /? ", "0 done",
        "1 system", "2, 3", "4 too little", "5 installation", "6 display script", "7 installer"}) {
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
  size_t start = 0;
  for (size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(start, usage.size());  // every line ends
}

}  // namespace
}  // namespace quarix
