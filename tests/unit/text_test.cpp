/*
 * Checks the text helpers that settings files are read through. DecodeFileText passes valid UTF-8
 * through and re-encodes other input as Windows-1252. IsValidUtf8 rejects overlong, surrogate and
 * cut-off sequences, and ParseInteger takes only whole numbers that fit in an int. The IniFile
 * cases cover lookup regardless of case, duplicate keys, oversize and hostile input, and values
 * whose line breaks must not create new keys.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include "common/ini_file.h"

namespace orv {
namespace {

TEST(Text, Utf8IsKeptAndOtherBytesReadAsWindows1252) {
  EXPECT_EQ(DecodeFileText("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFplain"), "plain");
  // "café – €" as the Windows build wrote it.
  EXPECT_EQ(DecodeFileText("caf\xE9 \x96 \x80"), "caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC");
  // An overlong encoding and a lone surrogate are not UTF-8.
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
}

TEST(Text, ParseIntegerAcceptsOnlyWholeIntegers) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"12", 12},
      {"-7", -7},
      {"+3", 3},
      {"$FF", 255},
      {"0x10", 16},
      {"", {}},
      {"1.5", {}},
      {"12abc", {}},
      {"abc", {}},
      {"2147483647", 2147483647},
      {"2147483648", {}},
      {"-2147483648", -2147483647 - 1},
      {"99999999999999999999", {}},
      {"-", {}},
  };
  // ParseInteger accepts a sign, a $ or 0x prefix for hex, and the whole int range. A fraction,
  // trailing text, a lone sign or any value outside int gives nullopt, so 2147483648 fails while
  // -2147483648 passes.
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

TEST(IniFile, FirstDuplicateWinsAndWritingCollapsesDuplicates) {
  IniFile f = IniFile::Parse("[Config]\nTABS=1\ntabs=2\n[config]\nHomepage=x\n");
  // Section and key names match regardless of case. Of TABS=1 and the later tabs=2 the first is
  // read, and [config] adds to the same section as [Config].
  EXPECT_EQ(f.ReadInteger("Config", "TABS", 9), 1);
  EXPECT_EQ(f.ReadString("CONFIG", "homepage", ""), "x");
  f.WriteInteger("Config", "TABS", 0);
  const IniFile again = IniFile::Parse(f.Serialize());
  EXPECT_EQ(again.ReadInteger("Config", "TABS", 9), 0);
  // Writing TABS leaves a single entry, so the duplicate holding 2 is gone from the serialized
  // text.
  EXPECT_EQ(f.Serialize().find("=2"), std::string::npos);
}

TEST(IniFile, HostileBytesNeverCrashAndGiveDefaults) {
  const std::string cases[] = {
      std::string("\0\0\0[Config]\nTABS=3\n", 19),           std::string(200000, '['),
      "[Config]\n" + std::string(100000, 'k') + "=1\n",      "\xFF\xFE[\x00C\x00]\x00",
      "Homepage=outside any section\n[]\n=\n[Config\nkam=0",
  };
  for (const auto& bytes : cases) {
    const IniFile f = IniFile::Parse(bytes);
    // Every hostile input, including a NUL prefix and an unterminated section header, must give
    // the default 5 rather than a half-read TABS. Serialize must also return without crashing.
    EXPECT_EQ(f.ReadInteger("Config", "TABS", 5), 5);
    (void)f.Serialize();
  }
  // Larger than any settings file: not read at all.
  const IniFile big = IniFile::Parse("[Config]\nTABS=1\n" + std::string(IniFile::kMaxBytes, ' '));
  EXPECT_EQ(big.ReadInteger("Config", "TABS", 5), 5);
}

TEST(IniFile, ValuesWithLineBreaksCannotInjectKeys) {
  IniFile f;
  f.WriteString("Config", "Homepage", "http://a/\r\n[Config]\r\npopblock=1");
  const IniFile again = IniFile::Parse(f.Serialize());
  // The CRLF inside the written value must not become a line of its own, or popblock would appear
  // as a real key when the file is read back.
  EXPECT_FALSE(again.HasKey("Config", "popblock"));
}

}  // namespace
}  // namespace orv
