#include "payload/archive_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/faulty_files.h"

namespace quarix {
namespace {

// Given reads that stream through more than two windows while jumping back to a fixed region
// between them (as the library does with the central directory), every read should return exactly
// the file's bytes, counted from the base, and stop at the end of the file.
TEST(ArchiveReaderTest, ReturnsTheFileBytesAcrossWindowsAndJumps) {
  std::string content(3 * kReadAheadSize + 12345, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131) >> 3);
  platform::File file = quarix::testing::MemoryFile(content);
  const int64_t base = 1000;

  ArchiveReader reader;
  reader.Open(&file, base, static_cast<int64_t>(content.size()) - base);
  const int64_t directory = static_cast<int64_t>(content.size()) - base - 5000;
  struct Step {
    int64_t position;
    size_t size;
  };
  std::vector<Step> steps;
  for (int64_t at = 0; at < directory; at += 16384) {
    steps.push_back({directory + (at / 16384) * 46 % 4000, 46});  // a directory record
    steps.push_back({at, 16384});                                 // the next data piece
  }
  // Whole entries read in one piece, larger than a window: from a place a window holds, from one
  // none holds, and across the end.
  steps.push_back({100, 2 * kReadAheadSize + 7});
  steps.push_back({kReadAheadSize + 3, kReadAheadSize});
  steps.push_back({0, 3 * kReadAheadSize});
  steps.push_back({directory - 1000, 2 * kReadAheadSize});
  steps.push_back({static_cast<int64_t>(content.size()) - base - 100, 1000});  // past the end
  std::vector<char> buffer(3 * kReadAheadSize);
  for (const Step& step : steps) {
    reader.set_position(step.position);
    const size_t expected =
        std::min<size_t>(step.size, content.size() - static_cast<size_t>(base + step.position));
    ASSERT_EQ(reader.Read(buffer.data(), step.size), expected) << step.position;
    ASSERT_EQ(std::string(buffer.data(), expected),
              content.substr(static_cast<size_t>(base + step.position), expected))
        << step.position;
    EXPECT_EQ(reader.position(), step.position + static_cast<int64_t>(expected));
  }
  reader.Close();
  EXPECT_EQ(reader.position(), 0);
  EXPECT_EQ(reader.Read(buffer.data(), 10), 0u);  // closed
}

// Given a window shorter than the file, nothing at or beyond its length should be read: those
// bytes belong to the next package.
TEST(ArchiveReaderTest, StaysInsideItsWindow) {
  const std::string content = "before" + std::string("window") + "after";
  platform::File file = quarix::testing::MemoryFile(content);
  ArchiveReader reader;
  reader.Open(&file, 6, 6);
  char buffer[32] = {};
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), "window");
  reader.set_position(4);
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 2u);
  reader.set_position(6);
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
  reader.set_position(-3);
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0u);
  reader.Close();
}

}  // namespace
}  // namespace quarix
