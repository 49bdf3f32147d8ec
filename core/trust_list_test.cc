// Public key lines and the machine's trust list: what counts as a key, a comment, or a line that
// makes the list unusable.
#include "core/trust_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "testing/machine.h"

namespace quarix {
namespace {

const std::string kHex = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const std::string kOther = std::string(63, '0') + "7";

TEST(PublicKeyLine, Forms) {
  struct Case {
    std::string line;
    bool ok;
    std::string comment;
  } cases[] = {
      {"ed25519 " + kHex, true, ""},
      {"ed25519 " + kHex + " vorn-release", true, "vorn-release"},
      {"ed25519 " + kHex + "  Marowin build key 2026 ", true, "Marowin build key 2026"},
      {"  ed25519\t" + kHex + "\r", true, ""},
      {"ed25519 " + platform::UpperAscii(kHex), true, ""},
      {"ed25519 " + kHex.substr(1), false, ""},  // 63 digits
      {"ed25519 " + kHex + "0", false, ""},      // 65 digits
      {"ed25519 " + kHex.substr(1) + "g", false, ""},
      {"ed25519" + kHex, false, ""},  // no blank after the kind
      {"ed25519 ", false, ""},
      {"ssh-ed25519 " + kHex, false, ""},
      {"rsa " + kHex, false, ""},
      {kHex, false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    PublicKeyLine key;
    EXPECT_EQ(ParsePublicKeyLine(c.line, &key), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(platform::HexText(key.key.data(), key.key.size()), kHex) << c.line;
    EXPECT_EQ(key.comment, c.comment) << c.line;
    // The line written back reads the same.
    PublicKeyLine again;
    ASSERT_TRUE(ParsePublicKeyLine(FormatPublicKeyLine(key), &again));
    EXPECT_EQ(again.key, key.key);
    EXPECT_EQ(again.comment, key.comment);
  }
}

// Given list texts, we should find their keys, pass over comments and blank lines, and name the
// first line that is neither.
TEST(TrustList, Parse) {
  const std::string key = "ed25519 " + kHex + " maker";
  const std::string other = "ed25519 " + kOther;
  struct Case {
    const char* what;
    std::string text;
    TrustList::State state;
    size_t keys;
    int badLine;
  } cases[] = {
      {"empty", "", TrustList::State::kRead, 0, 0},
      {"comments and blank lines only", "; trusted makers\r\n\r\n   \r\n  ; none yet\r\n",
       TrustList::State::kRead, 0, 0},
      {"one key, CR LF", "; makers\r\n" + key + "\r\n", TrustList::State::kRead, 1, 0},
      {"two keys, LF, no final line end", key + "\n\n" + other, TrustList::State::kRead, 2, 0},
      {"a word", key + "\r\nmarowin\r\n", TrustList::State::kMalformed, 0, 2},
      {"a key cut short", "; a\r\n; b\r\n" + key.substr(0, 40) + "\r\n" + other + "\r\n",
       TrustList::State::kMalformed, 0, 3},
      {"a comment not at the start", key + " ; mine\r\n" + "x ; y\r\n",
       TrustList::State::kMalformed, 0, 2},
      {"a line of a private key", "ed25519-private " + kHex + "\n", TrustList::State::kMalformed, 0,
       1},
  };
  for (const auto& c : cases) {
    const TrustList list = ParseTrustList(c.text);
    EXPECT_EQ(list.state, c.state) << c.what;
    EXPECT_EQ(list.keys.size(), c.keys) << c.what;
    EXPECT_EQ(list.badLine, c.badLine) << c.what;
    EXPECT_EQ(list.Enforced(), c.keys > 0) << c.what;
  }
  const TrustList two = ParseTrustList(key + "\n" + other + "\n");
  PublicKeyLine first, second, third;
  ASSERT_TRUE(ParsePublicKeyLine(key, &first));
  ASSERT_TRUE(ParsePublicKeyLine(other, &second));
  ASSERT_TRUE(ParsePublicKeyLine("ed25519 " + std::string(64, 'f'), &third));
  EXPECT_TRUE(two.Lists(first.key));
  EXPECT_TRUE(two.Lists(second.key));
  EXPECT_FALSE(two.Lists(third.key));
}

// Given a machine, the list is read from its path there: absent, read, or unreadable when a folder
// or too large stands in its place.
TEST(TrustList, ReadFromTheMachine) {
  testing::ScopedMachine machine({.bare = true});
  EXPECT_EQ(ReadTrustList(kTrustListPath).state, TrustList::State::kAbsent);
  EXPECT_EQ(ReadTrustList("C:\\NO\\SUCH\\QUARIX.KEY").state, TrustList::State::kAbsent);

  machine.Write("C/OS2/INSTALL/QUARIX.KEY", "ed25519 " + kHex + "\r\n");
  TrustList list = ReadTrustList(kTrustListPath);
  EXPECT_EQ(list.state, TrustList::State::kRead);
  EXPECT_EQ(list.keys.size(), 1u);

  machine.Write("C/OS2/INSTALL/QUARIX.KEY", std::string(kMaxTrustListBytes + 1, ';'));
  list = ReadTrustList(kTrustListPath);
  EXPECT_EQ(list.state, TrustList::State::kUnreadable);
  EXPECT_NE(list.error, platform::NO_ERROR);

  machine.MakeFolder("C/OS2/INSTALL/FOLDER.KEY");
  list = ReadTrustList("C:\\OS2\\INSTALL\\FOLDER.KEY");
  EXPECT_EQ(list.state, TrustList::State::kUnreadable);
  EXPECT_NE(list.error, platform::NO_ERROR);
}

TEST(KeyFingerprint, FirstHalfOfTheKeysSha256) {
  platform::crypto::Ed25519PublicKey key{};
  // SHA-256 of 32 zero bytes begins 66687aadf862bd776c8fc18b8e9f8e20.
  EXPECT_EQ(KeyFingerprint(key), "66687aadf862bd776c8fc18b8e9f8e20");
}

}  // namespace
}  // namespace quarix
