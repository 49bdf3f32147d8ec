#include "core/markers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/install_context.h"
#include "core/layout.h"
#include "testing/faulty_files.h"

namespace quarix {
namespace {

TEST(MarkerCodec, StoredFormsDecodeToTheMarkers) {
  EXPECT_EQ(DecodeMarker(kStoredHeaderMarker), "QUARIX-HEADER");
  EXPECT_EQ(DecodeMarker(kStoredArchiveMarker), "QUARIX-ZIP");
  EXPECT_EQ(DecodeMarker(kStoredSealMarker), "QUARIX-SEAL");
  EXPECT_EQ(HeaderMarker(), "QUARIX-HEADER");
  EXPECT_EQ(ArchiveMarker(1), "QUARIX-ZIP1");
  EXPECT_EQ(ArchiveMarker(12), "QUARIX-ZIP12");
}

TEST(MarkerCodec, EncodingIsTwoLettersPerByteHighNibbleFirst) {
  struct Case {
    std::string text, stored;
  } cases[] = {
      {"", ""},
      {"Q", "FB"},                           // 0x51
      {"-", "CN"},                           // 0x2D
      {std::string("\xff\x00", 2), "PPAA"},  // all bits and none
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeMarker(c.text), c.stored);
    EXPECT_EQ(DecodeMarker(c.stored), c.text);
  }
  // An incomplete last pair is dropped.
  EXPECT_EQ(DecodeMarker("FBF"), "Q");
}

TEST(MarkerCodec, StoredFormsHoldNoPlainMarker) {
  EXPECT_EQ(std::string(kStoredHeaderMarker).find("QUARIX"), std::string::npos);
  EXPECT_EQ(std::string(kStoredArchiveMarker).find("QUARIX"), std::string::npos);
}

// Given the built stub, we should find neither plain marker anywhere in its image, so that the
// first match in an installer is always the payload's.
TEST(MarkerCodec, BuiltStubContainsNoPlainMarker) {
  std::ifstream in(std::string(QUARIX_BUILD_DIR) + "/quarix-sfx", std::ios::binary);
  ASSERT_TRUE(in) << "quarix-sfx is not built";
  std::ostringstream image;
  image << in.rdbuf();
  const std::string bytes = image.str();
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.find("QUARIX-HEADER"), std::string::npos);
  EXPECT_EQ(bytes.find("QUARIX-ZIP"), std::string::npos);
  EXPECT_EQ(bytes.find("QUARIX-SEAL"), std::string::npos);
}

class FindMarkerTest : public ::testing::Test {
 protected:
  void TearDown() override { ctx_.state.exeFile.Close(); }
  // Makes exeFile a file of `size` filler bytes with `text` written at each position.
  void UseFile(size_t size, const std::string& text, std::initializer_list<size_t> at) {
    std::string bytes(size, 'x');
    for (size_t pos : at) bytes.replace(pos, text.size(), text);
    ctx_.state.exeFile.Close();
    ctx_.state.exeFile = quarix::testing::MemoryFile(bytes);
  }
  InstallContext ctx_;
};

TEST_F(FindMarkerTest, FindsTheFirstOccurrenceWherever) {
  const std::string m = "QUARIX-HEADER";  // 13 bytes
  struct Case {
    const char* what;
    size_t size;
    std::vector<size_t> at;
    int64_t expected;
  } cases[] = {
      {"at the start", 2000, {0}, 0},
      {"inside the first window", 2000, {100}, 100},
      {"straddling 256", 2000, {250}, 250},
      {"straddling 512", 2000, {505}, 505},
      {"last position of window 0 not tested there", 2000, {499}, 499},
      {"straddling 768", 2000, {760}, 760},
      {"ends in the last byte, short file", 100, {87}, 87},
      {"ends in the last byte, file of 512", 512, {499}, 499},
      {"ends in the last byte, file of 513", 513, {500}, 500},
      {"ends in the last byte, file of 768", 768, {755}, 755},
      {"ends in the last byte, file of 1000", 1000, {987}, 987},
      {"file exactly the marker", 13, {0}, 0},
      {"first of two", 3000, {1200, 2500}, 1200},
      {"first of two in one window", 3000, {20, 40}, 20},
      {"straddling the 64 KiB read block", 70000, {65530}, 65530},
      {"ends in the last byte of the first block", 70000, {65523}, 65523},
      {"ends in the last byte, file of 65536", 65536, {65523}, 65523},
      {"ends in the last byte, file of 65537", 65537, {65524}, 65524},
      {"first of two, in different blocks", 200000, {65530, 140000}, 65530},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(c.size, 'x');
    for (size_t pos : c.at) bytes.replace(pos, m.size(), m);
    ctx_.state.exeFile.Close();
    ctx_.state.exeFile = quarix::testing::MemoryFile(bytes);
    EXPECT_EQ(FindMarker(ctx_.state, m), c.expected);
  }
}

TEST_F(FindMarkerTest, AbsentOrCutMarkerIsNotFound) {
  const std::string m = "QUARIX-ZIP1";
  // Only a prefix at the very end: bytes beyond the end never take part.
  UseFile(700, "QUARIX-ZIP", {690});
  EXPECT_EQ(FindMarker(ctx_.state, m), -1);
  UseFile(0, "", {});
  EXPECT_EQ(FindMarker(ctx_.state, m), -1);
  UseFile(5000, "QUARIX-ZIP2", {10, 3000});
  EXPECT_EQ(FindMarker(ctx_.state, m), -1);
  // A prefix that ends a read block, with the rest of the file not completing it.
  UseFile(70000, "QUARIX-ZIP", {65526});
  EXPECT_EQ(FindMarker(ctx_.state, m), -1);
}

// Filler made of the marker's first byte, or of a long prefix of it: every position is a candidate
// that fails late.
TEST_F(FindMarkerTest, FillerOfCandidatesDoesNotHideTheMarker) {
  const std::string m = "QUARIX-HEADER";
  struct Case {
    std::string unit;  // filler, repeated
    size_t size;
    size_t at;
  } cases[] = {
      {"Q", 5000, 3000},
      {"Q", 70000, 65530},
      {"QUARIX-HEADE", 70000, 40001},
      {"QUARIX-HEADE", 70000, 65529},
      {"QUARIX-HEADE", 200000, 199987},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit + " " + std::to_string(c.at));
    std::string bytes;
    while (bytes.size() < c.size) bytes += c.unit;
    bytes.resize(c.size);
    bytes.replace(c.at, m.size(), m);
    ctx_.state.exeFile.Close();
    ctx_.state.exeFile = quarix::testing::MemoryFile(bytes);
    EXPECT_EQ(FindMarker(ctx_.state, m), static_cast<int64_t>(c.at));
    bytes.replace(c.at, m.size(), std::string(m.size(), c.unit[0]));
    ctx_.state.exeFile = quarix::testing::MemoryFile(bytes);
    EXPECT_EQ(FindMarker(ctx_.state, m), -1);
  }
}

TEST_F(FindMarkerTest, MarkerOf256BytesIsFoundAcrossWindows) {
  std::string m(256, 'M');
  m[0] = 'A';
  m[255] = 'Z';
  for (size_t at : {0u, 100u, 256u, 300u, 744u}) {
    SCOPED_TRACE(at);
    UseFile(1000, m, {at});
    EXPECT_EQ(FindMarker(ctx_.state, m), static_cast<int64_t>(at));
  }
  // Across the 64 KiB read block, and ending in the last byte of the file.
  for (size_t at : {65281u, 65400u, 65535u, 131072u - 256u}) {
    SCOPED_TRACE(at);
    UseFile(131072, m, {at});
    EXPECT_EQ(FindMarker(ctx_.state, m), static_cast<int64_t>(at));
  }
}

}  // namespace
}  // namespace quarix
