/*
 * Renders small handouts to PDF in memory and checks the raw bytes with regular expressions. The
 * helper draws a plain PNG with cairo, each test passes such pictures to handout_pdf, and count
 * tallies the object markers found in the result. The tests cover page, image and font markers,
 * long notes that need more pages, and a picture that cannot be decoded.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <stdexcept>

#include "shell/gtk/gtk_print_handout.hpp"

using lumifa::shell::Handout;
using lumifa::shell::gtk::handout_pdf;

namespace {

// A small PNG of one colour.
std::string png(int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  // Cairo may hand over the PNG in several chunks, so the callback appends each one to the string
  // passed as its closure.
  cairo_surface_write_to_png_stream(
      image,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(image);
  return bytes;
}

std::size_t count(const std::string& text, const std::regex& pattern) {
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The [^s] keeps /Type /Pages, the page tree node, out of the tally.
const std::regex kPage(R"(/Type\s*/Page[^s])");

TEST(HandoutPdf, OnePageAModuleWithItsPictureAndTheFontsEmbedded) {
  const Handout handout{"晶体结构",
                        {{"材料四面体", "结构、性能、加工与使用之间的关系", "先问学生", png(192, 108)},
                         {"显微镜", "", "", png(40, 30)},
                         {"地质时钟", "二十四小时", "", ""}}};
  const std::string pdf = handout_pdf(handout);
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0U);
  EXPECT_EQ(count(pdf, kPage), 3U);
  EXPECT_EQ(count(pdf, std::regex(R"(/Subtype\s*/Image)")), 2U) << "the module without a picture has none";
  EXPECT_GT(count(pdf, std::regex(R"(/FontFile[23]?)")), 0U) << "the text's fonts are embedded";
  EXPECT_GT(count(pdf, std::regex(R"(/ToUnicode)")), 0U) << "the text can be read back as text";
}

TEST(HandoutPdf, NotesLongerThanAPageGoOnOnTheNext) {
  std::string notes;
  // This makes about 7,090 characters, too many for the pages that hold the picture and its first
  // notes.
  for (int i = 0; i < 400; ++i) notes += "第" + std::to_string(i) + "条：晶粒细化提高强度和韧性。";
  const std::string pdf = handout_pdf({"课", {{"材料", "说明", notes, png(192, 108)}}});
  EXPECT_GE(count(pdf, kPage), 3U);
}

TEST(HandoutPdf, APictureThatIsNoPngFailsTheWholeHandout) {
  // The second picture has the PNG signature but no valid data after it, so checking the signature
  // alone would miss it.
  const Handout handout{"课", {{"一", "", "", png(8, 8)}, {"二", "", "", "\x89PNG\r\n\x1a\n broken"}}};
  try {
    handout_pdf(handout);
    FAIL() << "a broken picture was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "第 2 个动画的图片不是可读的 PNG");
  }
}

}  // namespace
