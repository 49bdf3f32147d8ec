// The descriptor stream must do what the C runtime's stream does for the same calls: every case
// runs once through each and compares the results and the bytes that reach the file.
#include "platform/descriptor_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace platform {
namespace {

// The calls of one case on an open file; returns the results of the calls in order.
using Calls = std::function<std::vector<ApiRet>(File& file)>;

struct StreamCase {
  const char* name;
  Calls calls;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

std::vector<ApiRet> WriteAll(File& file, const std::vector<std::string>& pieces) {
  std::vector<ApiRet> results;
  for (const std::string& piece : pieces) results.push_back(file.Write(piece.data(), piece.size()));
  return results;
}

std::string Bytes(size_t size, char first) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 23);
  return text;
}

char callerBuffer[10];

const StreamCase kCases[] = {
    {"DefaultBufferManySmallAndOneLarge",
     [](File& f) {
       std::vector<std::string> pieces;
       for (int i = 0; i < 300; ++i) pieces.push_back(Bytes(37, 'a'));
       pieces.push_back(Bytes(20000, 'A'));
       pieces.push_back(Bytes(5, '0'));
       auto r = WriteAll(f, pieces);
       r.push_back(f.Close());
       return r;
     }},
    {"Unbuffered",
     [](File& f) {
       std::vector<ApiRet> r = {f.SetBuffer(nullptr, 0)};
       for (ApiRet rc : WriteAll(f, {"one ", "", Bytes(9000, 'k'), "end"})) r.push_back(rc);
       r.push_back(f.Close());
       return r;
     }},
    {"CallersSmallBuffer",
     [](File& f) {
       std::vector<ApiRet> r = {f.SetBuffer(callerBuffer, sizeof callerBuffer)};
       for (ApiRet rc : WriteAll(f, {"abc", Bytes(15, 'x'), "1234567", "9", Bytes(10, 'q')})) {
         r.push_back(rc);
       }
       r.push_back(f.Close());
       return r;
     }},
    {"TellAndSeekOverBufferedBytes",
     [](File& f) {
       std::vector<ApiRet> r = WriteAll(f, {"hello world"});
       uint64_t at = 0;
       r.push_back(f.Tell(&at));
       r.push_back(static_cast<ApiRet>(at));
       r.push_back(f.Seek(6));
       r.push_back(f.Write("WORLD", 5));
       r.push_back(f.Tell(&at));
       r.push_back(static_cast<ApiRet>(at));
       uint64_t size = 0;
       r.push_back(f.Flush());
       r.push_back(f.Size(&size));
       r.push_back(static_cast<ApiRet>(size));
       r.push_back(f.Close());
       return r;
     }},
    {"RewindDiscardsWhatWasWritten",
     [](File& f) {
       std::vector<ApiRet> r = WriteAll(f, {Bytes(6000, 'r'), "buffered"});
       r.push_back(f.Rewind());
       for (ApiRet rc : WriteAll(f, {"again"})) r.push_back(rc);
       r.push_back(f.CloseWithTimes(1000000000, 1000000000));
       return r;
     }},
};

class DescriptorStreamTest : public ::testing::TestWithParam<StreamCase> {
 protected:
  // Runs the case on a new file through `open` and gives its results and the file's bytes.
  std::vector<ApiRet> Run(const std::string& name,
                          const std::function<File(const std::string&)>& open, std::string* bytes) {
    const std::string path = dir_.path + "/" + name;
    File file = open(path);
    EXPECT_TRUE(file);
    if (!file) return {};
    std::vector<ApiRet> results = GetParam().calls(file);
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return results;
  }

  quarix::testing::TempDir dir_;
};

// Given the same calls, the descriptor stream should give the same results and bytes as the C
// runtime's stream.
TEST_P(DescriptorStreamTest, AgreesWithTheRuntimeStream) {
  std::string expected, got;
  const std::vector<ApiRet> runtime = Run(
      "runtime",
      [](const std::string& path) {
        File file;
        EXPECT_EQ(OpenHostFile(path, "wbx", &file), NO_ERROR);
        return file;
      },
      &expected);
  const std::vector<ApiRet> descriptor = Run(
      "descriptor",
      [](const std::string& path) {
        return AdoptHostDescriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
      },
      &got);
  EXPECT_EQ(descriptor, runtime);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the bytes differ";
  EXPECT_FALSE(expected.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DescriptorStreamTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Given a disk that refuses every write, each way of writing should say the disk is full, the
// close too, and a failed stream should stay failed.
TEST(DescriptorStreamFullDiskTest, EveryWriteAndTheCloseReportIt) {
  struct Row {
    const char* name;
    size_t buffer;  // 0: unbuffered; else the stream's own buffer of that size
    size_t write;
  };
  const Row rows[] = {{"buffered, small write", 4096, 10},
                      {"buffered, write larger than the buffer", 16, 100},
                      {"unbuffered", 0, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    File file = AdoptHostDescriptor(open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(file);
    ASSERT_EQ(file.SetBuffer(nullptr, row.buffer), NO_ERROR);
    const std::string data(row.write, 'x');
    const ApiRet first = file.Write(data.data(), data.size());
    if (row.buffer > row.write) {
      EXPECT_EQ(first, NO_ERROR);  // still in the buffer
      EXPECT_EQ(file.Flush(), ERROR_DISK_FULL);
    } else {
      EXPECT_EQ(first, ERROR_DISK_FULL);
    }
    EXPECT_EQ(file.Write("y", 1), ERROR_DISK_FULL);
    EXPECT_EQ(file.Close(), ERROR_DISK_FULL);
  }
}

}  // namespace
}  // namespace platform
