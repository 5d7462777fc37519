/*
 * These tests cover the path of a picture from a page to a file: the strict base64 decoder, the
 * cleaning of the suggested file name, and the export command that asks a save dialog and writes
 * the bytes. FakeDialog stands in for the system dialog, so a test sets its answer first, runs the
 * export, then checks the return value, the recorded request and the file in a temporary folder.
 * Failures are compared by their full text, because that text is what the caller receives.
 */
#include <gtest/gtest.h>

#include <random>

#include "ipc/base64.hpp"
#include "commands/export_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "platform/files.hpp"
#include "support.hpp"

using lumifa::ipc::decode_base64;
using lumifa::commands::export_png;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::shell::SaveDialogRequest;
using lumifa::testing::read_file;
using lumifa::testing::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(Base64, DecodesTheStandardAlphabetWithPadding) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // In "Zg==" the symbols Z and g stand for 25 and 32; 25 << 2 | 32 >> 4 is 102, the letter "f".
  // The all-zero and high-byte rows check that output is handled as raw bytes, not as text that
  // ends at a NUL.
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAAA", std::string(3, '\0')},
      {"iVBORw0KGgo=", "\x89PNG\r\n\x1a\n"},
  };
  for (const auto& c : cases) {
    // Starting from "stale" shows that the decoder replaces the output instead of appending to it,
    // also for empty input.
    std::string bytes = "stale", error;
    EXPECT_TRUE(decode_base64(c.text, bytes, error)) << c.text << ": " << error;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

TEST(Base64, DecodesEveryByteValueAtEveryLength) {
  // Reference encoding of 0..n-1 for every length, so each padding form meets every position.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
  std::mt19937 random(1);
  for (std::size_t length = 0; length < 300; ++length) {
    std::string bytes(length, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    std::string text;
    for (std::size_t i = 0; i < length; i += 3) {
      const std::size_t n = std::min<std::size_t>(3, length - i);
      unsigned v = 0;
      // Bytes past the end count as zero, which leaves the unused bits of the last symbol zero, as
      // the strict decoder demands.
      for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
      // A group of n bytes yields n + 1 symbols and padding for the rest: with n = 1, k = 0 and 1
      // give symbols and k = 2 and 3 give "==".
      for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kAlphabet[v >> (18 - 6 * k) & 63] : '=';
    }
    std::string decoded, error;
    ASSERT_TRUE(decode_base64(text, decoded, error)) << length << ": " << error;
    ASSERT_EQ(decoded, bytes) << length;
  }
}

TEST(Base64, RejectsAnythingButTheStrictForm) {
  struct Case {
    std::string text;
    const char* error;
  };
  // The length is checked before the characters: the 26-character data URL is reported for its
  // length although its ":" stands at offset 4, and only the 32-character one reaches that error.
  // In "Zh==" the "h" is 33, binary 100001, whose low four bits belong to no byte and must be
  // zero.
  const Case cases[] = {
      {"Zg", "invalid length 2 (not a multiple of 4; \"=\" padding is required)"},
      {"Zm9vYg", "invalid length 6 (not a multiple of 4; \"=\" padding is required)"},
      {"Zm9vY", "invalid length 5 (not a multiple of 4; \"=\" padding is required)"},
      {"Zm9v\nYmFy", "invalid length 9 (not a multiple of 4; \"=\" padding is required)"},
      {"Zm9v\r\nYmE=", "invalid length 10 (not a multiple of 4; \"=\" padding is required)"},
      {"Zm9v YmE", "invalid character 0x20 at offset 4"},
      {"Zm9vYmE\n", "invalid character 0x0A at offset 7"},
      {"\tm9v", "invalid character 0x09 at offset 0"},
      {"Zm9-YmFy", "invalid character '-' (0x2D) at offset 3"},
      {"Zm9_", "invalid character '_' (0x5F) at offset 3"},
      {"Zm9vYm\xc3\xa9", "invalid character 0xC3 at offset 6"},
      {std::string("Zm\0v", 4), "invalid character 0x00 at offset 2"},
      {"Zg==Zg==", "padding \"=\" before the end at offset 2"},
      {"Z===", "padding \"=\" before the end at offset 1"},
      {"====", "padding \"=\" before the end at offset 0"},
      {"Zm=v", "padding \"=\" before the end at offset 2"},
      {"Zh==", "non-zero unused bits in the last symbol at offset 1"},
      {"Zm9=", "non-zero unused bits in the last symbol at offset 2"},
      {"data:image/png;base64,iVBO", "invalid length 26 (not a multiple of 4; \"=\" padding is required)"},
      {"data:image/png;base64,iVBORw0KGg", "invalid character ':' (0x3A) at offset 4"},
  };
  for (const auto& c : cases) {
    std::string bytes = "stale", error;
    EXPECT_FALSE(decode_base64(c.text, bytes, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // A rejected text must leave no partial output, not even for the groups decoded before the
    // error.
    EXPECT_EQ(bytes, "") << c.text;
  }
}

// A save dialog that answers as the test says and remembers what it was asked.
struct FakeDialog {
  std::function<std::optional<fs::path>()> answer;
  std::vector<SaveDialogRequest> asked;
  lumifa::shell::SaveDialog dialog() {
    // The function refers back to this object, which must outlive it. The request is stored before
    // the answer is asked for, so it is on record even when the answer throws.
    return [this](const SaveDialogRequest& request) {
      asked.push_back(request);
      return answer();
    };
  }
};

// The bytes of `text`, as a page sends a picture.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
const std::string kPngHeader = "\x89PNG\r\n\x1a\n";

// Only a CommandError is turned into text; any other exception escapes and fails the test.
// "(resolved)" can't be confused with an expected error.
std::string rejection(const std::function<Json()>& call) {
  try {
    call();
  } catch (const CommandError& error) {
    return error.value.get<std::string>();
  }
  return "(resolved)";
}

// Each test gets its own folder and dialog. The answer starts empty, so a test must set it before
// the export calls the dialog.
class Export : public ::testing::Test {
 protected:
  TempDir dir;
  FakeDialog fake;
};

TEST_F(Export, WritesTheBytesWhereTheDialogSays) {
  const fs::path target = dir.path() / u8"材料 强度.png";
  fake.answer = [&] { return target; };
  EXPECT_EQ(export_png(fake.dialog(), "材料强度密度比演进.png", bytes_of(kPngHeader)), Json(target.string()));
  EXPECT_EQ(read_file(target), kPngHeader);
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].filter_name, "PNG 图片");
  EXPECT_EQ(fake.asked[0].extensions, std::vector<std::string>{"png"});
  EXPECT_EQ(fake.asked[0].suggested_name, "材料强度密度比演进.png");

  // The longest name the suggestion allows (255 bytes) is written too: the temporary file beside
  // it must not need a longer one.
  std::string stem;
  while (stem.size() + 3 <= 251) stem += "材";
  // The loop stops at 83 characters of three bytes, 249 in all, since one more would pass 251.
  // With ".png" the name takes 253 bytes.
  const fs::path longest = dir.path() / lumifa::platform::utf8_path(stem + ".png");
  fake.answer = [&] { return longest; };
  EXPECT_EQ(export_png(fake.dialog(), stem, bytes_of(kPngHeader)), Json(longest.string()));
  EXPECT_EQ(fake.asked[1].suggested_name, stem + ".png");
  EXPECT_EQ(read_file(longest), kPngHeader);
}

TEST_F(Export, ReplacesAnExistingFileAndWritesEmptyData) {
  const fs::path target = dir.path() / "chart.png";
  // The old file is longer than the new data, so bytes left over from it would show in the size.
  lumifa::testing::write_file(target, std::string(1000, 'x'));
  fake.answer = [&] { return target; };
  EXPECT_EQ(export_png(fake.dialog(), "chart", {}), Json(target.string()));
  EXPECT_EQ(fs::file_size(target), 0u);
  EXPECT_EQ(fake.asked[0].suggested_name, "chart.png") << "the extension is added";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file is left";
}

// The dialog reads path syntax in its suggestion, so the page's name becomes a plain file name.
TEST(ExportFileName, KeepsABaseNameOnly) {
  struct Case {
    std::string name;
    std::string suggested;
  };
  // Leading dots, spaces and tildes go before the extension is checked. ".png" becomes "png",
  // which has no extension any more, and ends as "png.png". The check ignores case, so "Chart.PNG"
  // stays. 300 letters are cut to 251, leaving 4 bytes for ".png" within 255.
  const Case cases[] = {
      {"材料强度密度比演进.png", "材料强度密度比演进.png"},
      {"Chart.PNG", "Chart.PNG"},
      {"chart", "chart.png"},
      {"chart.svg", "chart.svg.png"},
      {"../escape.png", "escape.png"},
      {"~/tilde.png", "tilde.png"},
      {"~tilde.png", "tilde.png"},
      {"/etc/cron.d/job.png", "job.png"},
      {"..\\windows\\evil.png", "evil.png"},
      {"..", "图表.png"},
      {"", "图表.png"},
      {".png", "png.png"},
      {"./.PNG", "PNG.png"},
      {" . .hidden.png. ", "hidden.png"},
      {"a\u202Egnp.sh", "agnp.sh.png"},
      {"a\u2066b\u2069\u200Fc\u061C.png", "abc.png"},
      {"two\nlines\r\t.png", "twolines.png"},
      {std::string("nul\0byte.png", 12), "nulbyte.png"},
      {"soft\u00ADhyphen\uFEFF\u2028.png", "softhyphen.png"},
      {"bad\xff\xc3utf8.png", "badutf8.png"},
      {"图 表.png", "图 表.png"},
      {std::string(300, 'x') + ".png", std::string(251, 'x') + ".png"},
      {std::string(100, 'x') + std::string(100 * 3, '\0') + ".png", std::string(100, 'x') + ".png"},
  };
  for (const auto& c : cases) EXPECT_EQ(lumifa::commands::export_file_name(c.name), c.suggested) << c.name;
  // Multi-byte characters are cut whole at the length limit.
  std::string long_name;
  // 100 characters of three bytes make 300. Of the 251 bytes left for the stem, 83 whole
  // characters use 249, and the last two stay unused rather than hold part of a character.
  for (int i = 0; i < 100; ++i) long_name += "图";
  const std::string cut = lumifa::commands::export_file_name(long_name);
  EXPECT_EQ(cut.size(), 83u * 3 + 4) << "83 whole characters and the extension fit 255 bytes";
  EXPECT_TRUE(cut.ends_with("图.png"));
}

TEST_F(Export, ReturnsEmptyOnCancelAndWritesNothing) {
  fake.answer = [] { return std::nullopt; };
  EXPECT_EQ(export_png(fake.dialog(), "a.png", bytes_of("foo")), Json(""));
  // A default-constructed iterator is the end, so equality means the folder is empty.
  EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator());
}

TEST_F(Export, RejectsAFailedWriteWithTheSystemsText) {
  fake.answer = [&] { return dir.path() / "missing" / "a.png"; };
  EXPECT_EQ(rejection([&] { return export_png(fake.dialog(), "a.png", bytes_of("foo")); }), "写入文件失败：No such file or directory");
}

TEST_F(Export, PassesOnTheDialogsPathConversionError) {
  // The dialog's own exception must arrive as a CommandError with its text unchanged, without the
  // prefix that write failures get.
  fake.answer = []() -> std::optional<fs::path> { throw std::runtime_error("所选位置不是本地文件路径"); };
  EXPECT_EQ(rejection([&] { return export_png(fake.dialog(), "a.png", bytes_of("foo")); }), "所选位置不是本地文件路径");
}

}  // namespace
