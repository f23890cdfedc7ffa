// Settings files with a byte order mark, as Notepad writes them: read, and kept in their encoding
// when written.
#include "settings/ini_encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "settings/keys.h"
#include "settings/settings_store.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillpress {
namespace {

using namespace std::string_literals;

// The little-endian UTF-16 of ASCII text.
std::string Utf16(std::string_view ascii) {
  std::string bytes;
  // Each character becomes its own byte followed by a zero high byte, so "U" gives 55 00. This
  // holds only below 0x80; other characters would need a real conversion.
  for (const char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

struct EncodingCase {
  const char* name;
  std::string file;     // the file as found
  std::string written;  // the file after MinLineLength=60 is written into it
};

// A failing case reads as its name.
void PrintTo(const EncodingCase& c, std::ostream* out) {
  *out << c.name;
}

class IniEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(IniEncodingTest, ReadsAndKeepsTheEncoding) {
  const EncodingCase& c = GetParam();
  testing::TempDir dir;
  SettingsStore store(dir.write("s.ini", c.file));
  // The defaults passed to the reads differ from the values in the file, so a file that was not
  // decoded shows up here as true instead of passing by luck.
  EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true));
  EXPECT_EQ(store.ReadString(keys::kMain, keys::kCSSFile, ""), "a.css");
  store.WriteInteger(keys::kMain, keys::kMinLineLength, 60);
  // The raw bytes are compared, so a lost mark, a changed line end or a new line added in the
  // wrong encoding all fail, even where the store could still read its own output.
  EXPECT_EQ(testing::ReadFile(store.path()), c.written);
  EXPECT_EQ(store.ReadInteger(keys::kMain, keys::kMinLineLength, 50), 60);
  EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kURL, true));
}

// The two texts differ by one line at the end of the section. The write must append it with the
// same CR LF line end and leave the existing lines as they are.
const char kBefore[] = "[Main]\r\nURL=0\r\nCSSFile=a.css\r\n";
const char kAfter[] = "[Main]\r\nURL=0\r\nCSSFile=a.css\r\nMinLineLength=60\r\n";

// The s suffix makes a std::string of each mark so that the text can be appended with a plus. The
// UTF-16 text holds zero bytes and must stay a std::string throughout, as a C string would end at
// the first of them.
INSTANTIATE_TEST_SUITE_P(Encodings, IniEncodingTest,
                         ::testing::Values(EncodingCase{"Plain", kBefore, kAfter},
                                           EncodingCase{"Utf8WithMark", "\xEF\xBB\xBF"s + kBefore,
                                                        "\xEF\xBB\xBF"s + kAfter},
                                           EncodingCase{"Utf16LE", "\xFF\xFE"s + Utf16(kBefore),
                                                        "\xFF\xFE"s + Utf16(kAfter)}),
                         [](const ::testing::TestParamInfo<EncodingCase>& p) {
                           return std::string(p.param.name);
                         });

// Text beyond ASCII crosses between the encodings and the program's own text both ways.
TEST(IniEncoding, TextBeyondAsciiRoundTrips) {
  const std::string text = "CSSFile=/caf\xC3\xA9/\xF0\x9F\x93\x9D.css\r\n";
  for (const IniEncoding encoding :
       {IniEncoding::kPlain, IniEncoding::kUtf8WithMark, IniEncoding::kUtf16LE}) {
    const std::string stored = EncodeIni(text, encoding);
    FileBytes bytes = FileBytes::Allocate(stored.size());
    stored.copy(bytes.data.get(), stored.size());
    bytes.size = stored.size();
    const DecodedIni decoded = DecodeIni(std::move(bytes));
    EXPECT_EQ(decoded.encoding, encoding);
    EXPECT_EQ(decoded.text.view(), text);
  }
  EXPECT_EQ(EncodeIni("\xC3\xA9", IniEncoding::kUtf16LE), "\xFF\xFE\xE9\0"s);
}

#ifdef _WIN32
// Earlier versions wrote the file in the ANSI code page: a value beyond ASCII still loads, and the
// file stays in the code page until a value needs a character outside it.
TEST(IniEncoding, AFileInTheAnsiCodePageStillLoads) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  testing::TempDir dir;
  SettingsStore store(dir.write("s.ini", "[Main]\r\nCSSFile=C:\\Jos\xE9\\a.css\r\n"));
  EXPECT_EQ(store.ReadString(keys::kMain, keys::kCSSFile, ""), "C:\\Jos\xC3\xA9\\a.css");
  store.WriteInteger(keys::kMain, keys::kMinLineLength, 60);
  EXPECT_EQ(testing::ReadFile(store.path()),
            "[Main]\r\nCSSFile=C:\\Jos\xE9\\a.css\r\nMinLineLength=60\r\n");
  // 日本
  store.WriteString(keys::kMain, keys::kCSSFile, "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.css");
  EXPECT_EQ(testing::ReadFile(store.path()),
            "\xEF\xBB\xBF[Main]\r\nCSSFile=C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.css\r\n"
            "MinLineLength=60\r\n");
  EXPECT_EQ(store.ReadString(keys::kMain, keys::kCSSFile, ""),
            "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\a.css");
}
#endif

#ifdef _WIN32
// The same files through the system's profile functions, in both directions.
struct ProfileCase {
  const char* name;
  std::string file;
};

// A failing case reads as its name.
void PrintTo(const ProfileCase& c, std::ostream* out) {
  *out << c.name;
}

class ProfileFunctionsTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileFunctionsTest, SeeWhatTheStoreWritesAndWriteWhatItReads) {
  testing::TempDir dir;
  SettingsStore store(dir.write("s.ini", GetParam().file));
  const std::string path = store.path();
  // 0x20 is 32, and the system must read it back as the decimal text "32".
  store.WriteInteger(keys::kMain, keys::kMinLineLength, 0x20);
  char value[64] = {};
  // Section and key are given in lower case on purpose, because the profile functions ignore case.
  // The full path matters too: a bare file name would be looked up in the Windows folder.
  GetPrivateProfileStringA("main", "minlinelength", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "32");
  GetPrivateProfileStringA("Main", "CSSFile", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "a.css");

  ASSERT_TRUE(WritePrivateProfileStringA("Main", "BoldItalic", "0", path.c_str()));
  // The dollar sign marks a hexadecimal number, which the store must accept: $1 is 1 and so true,
  // against a default of false.
  ASSERT_TRUE(WritePrivateProfileStringA("Main", "JoinParagraphs", "$1", path.c_str()));
  // The store was created before the system changed the file, so these reads fail if it answers
  // from older contents.
  EXPECT_FALSE(store.ReadBool(keys::kMain, keys::kBoldItalic, true));
  EXPECT_TRUE(store.ReadBool(keys::kMain, keys::kJoinParagraphs, false));
  EXPECT_EQ(store.ReadInteger(keys::kMain, keys::kMinLineLength, 50), 32);
  EXPECT_EQ(store.ReadString(keys::kMain, keys::kCSSFile, ""), "a.css");
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProfileFunctionsTest,
                         ::testing::Values(ProfileCase{"Plain", kBefore},
                                           ProfileCase{"Utf8WithMark", "\xEF\xBB\xBF"s + kBefore},
                                           ProfileCase{"Utf16LE", "\xFF\xFE"s + Utf16(kBefore)}),
                         [](const ::testing::TestParamInfo<ProfileCase>& p) {
                           return std::string(p.param.name);
                         });
#endif

}  // namespace
}  // namespace quillpress
