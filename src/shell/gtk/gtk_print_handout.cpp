/*
 * Draws a handout into a PDF held in a string: Pango lays out the text and cairo passes the
 * finished bytes to append. All pictures are decoded first; then Pages moves a vertical position
 * down the page and starts a new page when the next line or picture would pass the bottom. The
 * deleters free the cairo and Pango objects when an exception leaves the function too.
 */
#include "shell/gtk/gtk_print_handout.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace lumifa::shell::gtk {
namespace {

// A4 in points, and the margins around the text.
constexpr double kPageWidth = 595.276;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 56;
// 595.276 - 2 * 56 = 483.276 points, which makes the picture height limit below 271.84.
constexpr double kTextWidth = kPageWidth - 2 * kMargin;
constexpr double kTop = kMargin + 18;              // below the running head
constexpr double kBottom = kPageHeight - kMargin;  // above the page number
// The picture keeps its proportions within the text width and at most this height.
constexpr double kPictureHeight = kTextWidth * 9 / 16;
// Pango tries the families in this order. The view covers a whole literal, so data() is
// NUL-terminated, as set_text needs.
constexpr std::string_view kFamily = "Noto Sans CJK SC, Source Han Sans SC, WenQuanYi Micro Hei, Sans";

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct FontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
struct ObjectFree {
  void operator()(void* o) const { g_object_unref(o); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// Cairo delivers the document in pieces, in order; the closure is the string that collects them.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct PngReader {
  std::string_view bytes;
};

// Cairo asks for an exact number of bytes. A picture cut short fails here with a read error, and
// the bytes handed out are dropped from the front so the next call goes on after them.
cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
  auto& reader = *static_cast<PngReader*>(closure);
  if (reader.bytes.size() < length) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(reader.bytes.data(), length, data);
  reader.bytes.remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

// Decodes the whole picture before it returns, so the reader and its view of `png` need not live
// longer. `number` counts from 1 and serves the error text.
Surface decode_png(const std::string& png, std::size_t number) {
  PngReader reader{png};
  Surface image{cairo_image_surface_create_from_png_stream(read_png, &reader)};
  // Cairo reports a failure through the status of the returned surface, not by a null pointer.
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("第 " + std::to_string(number) + " 个动画的图片不是可读的 PNG");
  return image;
}

// Draws the pages, keeping the place where the next line goes.
class Pages {
 public:
  Pages(cairo_t* cr, std::string title) : cr_(cr), title_(std::move(title)) {
    for (PangoLayout* layout : {layout_.get(), margin_.get()}) {
      pango_context_set_language(pango_layout_get_context(layout), pango_language_from_string("zh-cn"));
      pango_layout_set_width(layout, static_cast<int>(kTextWidth * PANGO_SCALE));
      // Breaks between words where it can and inside a word that is too long for a line, so text
      // stays within the width.
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
  }

  // Starts a page with the running head and the page number, in a layout of their own: a page
  // may start while a paragraph's lines are being drawn.
  void new_page() {
    // Ends the previous page only; the last page is written when the surface is finished.
    if (pages_ > 0) cairo_show_page(cr_);
    ++pages_;
    y_ = kTop;
    cairo_set_source_rgb(cr_, 0.45, 0.45, 0.45);
    set_text(margin_.get(), title_, 9, PANGO_WEIGHT_NORMAL);
    int width = 0, height = 0;
    pango_layout_get_size(margin_.get(), &width, &height);
    // Subtracting the head's own height puts its lower edge at y 50, 24 points above the body text
    // at 74, however tall the font is.
    draw_margin(kMargin - 6 - static_cast<double>(height) / PANGO_SCALE);
    set_text(margin_.get(), std::to_string(pages_), 9, PANGO_WEIGHT_NORMAL);
    draw_margin(kBottom + 10);
    // Back to the body colour, since the caller may be halfway through a paragraph.
    cairo_set_source_rgb(cr_, 0.1, 0.1, 0.1);
  }

  // A paragraph at `size` points, line by line, a line that does not fit going to the next page.
  void paragraph(const std::string& text, double size, PangoWeight weight, double space_after) {
    set_text(layout_.get(), text, size, weight);
    PangoLayoutIter* lines = pango_layout_get_iter(layout_.get());
    // A layout has at least one line, even for empty text, so the body may run before the first
    // test.
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(lines, nullptr, &logical);
      const double line_height = static_cast<double>(logical.height) / PANGO_SCALE;
      // Pango measures from the top of the whole layout. Taking off the line's own top leaves the
      // distance within the line, so it can be placed at y_ on whichever page it lands.
      const double baseline = static_cast<double>(pango_layout_iter_get_baseline(lines) - logical.y) / PANGO_SCALE;
      if (y_ + line_height > kBottom) new_page();
      cairo_move_to(cr_, kMargin + static_cast<double>(logical.x) / PANGO_SCALE, y_ + baseline);
      pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(lines));
      y_ += line_height;
    } while (pango_layout_iter_next_line(lines));
    pango_layout_iter_free(lines);
    // This may move y_ past kBottom; the next line or picture then starts a new page.
    y_ += space_after;
  }

  // A picture across the text width (or lower, to keep its proportions), centred.
  void picture(cairo_surface_t* image) {
    const double width = cairo_image_surface_get_width(image);
    const double height = cairo_image_surface_get_height(image);
    // An empty picture would make the scale a division by zero.
    if (width <= 0 || height <= 0) return;
    // The tighter limit wins: 1920 by 1080 fills the text width, while 1000 by 1000 is scaled by
    // 0.272 to a square of 271.84 points. Small pictures are enlarged in the same way.
    const double scale = std::min(kTextWidth / width, kPictureHeight / height);
    // A picture is never split. At most 271.84 points high, it fits the 711.89 points of a fresh
    // page.
    if (y_ + height * scale > kBottom) new_page();
    // The restore undoes the shift and the scale, and also brings back the text colour that the
    // picture replaces as source.
    cairo_save(cr_);
    cairo_translate(cr_, kMargin + (kTextWidth - width * scale) / 2, y_);
    cairo_scale(cr_, scale, scale);
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    y_ += height * scale + 14;
  }

 private:
  static void set_text(PangoLayout* layout, const std::string& text, double size, PangoWeight weight) {
    std::unique_ptr<PangoFontDescription, FontFree> font{pango_font_description_from_string(kFamily.data())};
    pango_font_description_set_size(font.get(), static_cast<int>(size * PANGO_SCALE));
    pango_font_description_set_weight(font.get(), weight);
    // The layout keeps its own copy, so the description can be freed on return.
    pango_layout_set_font_description(layout, font.get());
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  }
  void draw_margin(double y) {
    cairo_move_to(cr_, kMargin, y);
    pango_cairo_show_layout(cr_, margin_.get());
  }

  // Borrowed from the caller, and declared before the two layouts because their initializers read
  // it.
  cairo_t* cr_;
  std::string title_;
  std::unique_ptr<PangoLayout, ObjectFree> layout_{pango_cairo_create_layout(cr_)};
  std::unique_ptr<PangoLayout, ObjectFree> margin_{pango_cairo_create_layout(cr_)};
  int pages_ = 0;
  double y_ = kTop;
};

}  // namespace

std::string handout_pdf(const Handout& handout) {
  // Every picture is read before anything is drawn, so a bad one fails the whole handout at once.
  std::vector<Surface> pictures;
  // Keeps one entry per module, null where it has no picture, so both lists share the same index.
  for (std::size_t i = 0; i < handout.modules.size(); ++i)
    pictures.push_back(handout.modules[i].png.empty() ? nullptr : decode_png(handout.modules[i].png, i + 1));

  // Declared before the surface so that it outlives it: when an exception is thrown below,
  // destroying the surface can still write to it.
  std::string pdf;
  Surface surface{cairo_pdf_surface_create_for_stream(append, &pdf, kPageWidth, kPageHeight)};
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, handout.title.c_str());
  {
    std::unique_ptr<cairo_t, CairoFree> cr{cairo_create(surface.get())};
    Pages pages(cr.get(), handout.title);
    // A handout without modules still gets one page, with the head and the page number.
    if (handout.modules.empty()) pages.new_page();
    for (std::size_t i = 0; i < handout.modules.size(); ++i) {
      const HandoutModule& module = handout.modules[i];
      pages.new_page();
      pages.paragraph(std::to_string(i + 1) + ". " + module.title, 18, PANGO_WEIGHT_BOLD, 10);
      if (pictures[i]) pages.picture(pictures[i].get());
      if (!module.description.empty()) pages.paragraph(module.description, 11, PANGO_WEIGHT_NORMAL, 12);
      if (!module.notes.empty()) {
        pages.paragraph("备注", 12, PANGO_WEIGHT_BOLD, 4);
        pages.paragraph(module.notes, 11, PANGO_WEIGHT_NORMAL, 0);
      }
    }
    // A cairo context keeps its first error and ignores later drawing, so one check here covers
    // all pages.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("讲义排版失败：") + cairo_status_to_string(cairo_status(cr.get())));
  }
  // Writes the last page and the end of the document through append; the string is a complete PDF
  // only after this.
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("讲义生成失败：") +
                             cairo_status_to_string(cairo_surface_status(surface.get())));
  return pdf;
}

}  // namespace lumifa::shell::gtk
