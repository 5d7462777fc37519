/*
 * Takes a PNG of part of the web view and puts a PNG on the clipboard. Both functions pass their
 * GTK work to the main thread and wait on a future; failures travel back as text and are thrown in
 * the calling thread. A snapshot's Pending record passes from snapshot_png to the main-thread
 * lambda and on to on_snapshot, each owning it in turn. Call snapshot_png off the main thread:
 * WebKit's answer arrives through the main loop, which the wait would block.
 */
#include "shell/gtk/gtk_snapshot.hpp"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>

#include "shell/gtk/glib_util.hpp"

namespace lumifa::shell::gtk {
namespace {

// An empty error means success, even when the snapshot's png is empty because the rectangle did
// not fit.
struct Outcome {
  Snapshot snapshot;
  std::string error;
};

struct Pending {
  std::promise<Outcome> done;
  CssRect rect;
  double view_width = 0;  // CSS pixels
};

// Fractional layout sizes may end a rectangle up to this much past the view's edge.
constexpr double kSlack = 0.5;

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Copies the rectangle's pixels out of the view's picture (whose width spans the view's CSS
// width, so its pixels per CSS pixel are the device's density) and encodes them as PNG.
std::string crop_png(cairo_surface_t* picture, const CssRect& rect, double view_width, std::string& error) {
  // Mapping gives access to the pixels whatever kind of surface WebKit returned; it must be undone
  // before the picture is destroyed.
  cairo_surface_t* image = cairo_surface_map_to_image(picture, nullptr);
  const cairo_format_t format = cairo_image_surface_get_format(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  std::string png;
  // Both accepted formats take 4 bytes per pixel, which the copy below relies on.
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    error = "unexpected picture format";
  } else {
    // A picture 2560 pixels wide of a view 1280 CSS pixels wide has density 2.
    const double density = view_width > 0 ? width / view_width : 1;
    const auto edge = [density](double v, int limit) { return std::clamp(static_cast<int>(std::lround(v * density)), 0, limit); };
    // Rounds the two edges, not the origin and the size, so neighbouring rectangles meet without a
    // gap. At density 1.5, x 11 and width 5 give the edges 16.5 and 24, so pixels 17 to 23 are
    // copied. The clamp cuts off what kSlack let past the view's edge.
    const int x0 = edge(rect.x, width), x1 = edge(rect.x + rect.width, width);
    const int y0 = edge(rect.y, height), y1 = edge(rect.y + rect.height, height);
    if (x1 <= x0 || y1 <= y0) {
      error = "the picture holds nothing of the rectangle";
    } else {
      cairo_surface_t* crop = cairo_image_surface_create(format, x1 - x0, y1 - y0);
      // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards.
      cairo_surface_flush(crop);
      const unsigned char* from = cairo_image_surface_get_data(image);
      unsigned char* to = cairo_image_surface_get_data(crop);
      const int from_stride = cairo_image_surface_get_stride(image);
      const int to_stride = cairo_image_surface_get_stride(crop);
      // Copies row by row, as the two strides differ and may include padding.
      for (int y = y0; y < y1; ++y) std::memcpy(to + (y - y0) * to_stride, from + y * from_stride + x0 * 4, static_cast<size_t>(x1 - x0) * 4);
      cairo_surface_mark_dirty(crop);
      if (cairo_surface_write_to_png_stream(crop, append, &png) != CAIRO_STATUS_SUCCESS) {
        error = "cannot encode the picture";
        // Encoding may have delivered some bytes before it failed; a partial picture is not
        // returned.
        png.clear();
      }
      cairo_surface_destroy(crop);
    }
  }
  cairo_surface_unmap_image(picture, image);
  return png;
}

// Runs once WebKit has the picture or has failed. It takes over the record released by
// snapshot_png and must set the promise on both paths, because the caller is waiting for it.
void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  Outcome outcome;
  GError* error = nullptr;
  cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!picture) {
    outcome.error = error ? error->message : "no picture";
    if (error) g_error_free(error);
  } else {
    outcome.snapshot.png = crop_png(picture, pending->rect, pending->view_width, outcome.error);
    cairo_surface_destroy(picture);
  }
  pending->done.set_value(std::move(outcome));
}

}  // namespace

Snapshot snapshot_png(std::function<WebKitWebView*()> view_of, const CssRect& rect) {
  auto pending = std::make_unique<Pending>();
  pending->rect = rect;
  auto outcome = pending->done.get_future();
  on_main_thread([view_of = std::move(view_of), pending = pending.release()] {
    // Takes ownership first, so the early returns below free the record after setting its result.
    std::unique_ptr<Pending> owned(pending);
    // The view is looked up here, on the main thread, since it may have gone after the call was
    // made.
    WebKitWebView* view = view_of();
    if (!view) return owned->done.set_value({{}, "the web view is gone"});
    // CSS pixels are the widget's pixels divided by the page zoom.
    const double zoom = webkit_web_view_get_zoom_level(view);
    // A widget 1500 pixels wide at zoom 1.25 shows 1200 CSS pixels.
    const double width = gtk_widget_get_allocated_width(GTK_WIDGET(view)) / zoom;
    const double height = gtk_widget_get_allocated_height(GTK_WIDGET(view)) / zoom;
    const CssRect& r = owned->rect;
    if (r.x + r.width > width + kSlack || r.y + r.height > height + kSlack) {
      // Not an error: an empty png with the view's size tells the caller that the rectangle
      // reaches past the view.
      return owned->done.set_value({{"", width, height}, ""});
    }
    owned->view_width = width;
    // The visible region matches the size just checked; ownership of the record goes to
    // on_snapshot.
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot,
                                 owned.release());
  });
  Outcome taken = outcome.get();
  if (!taken.error.empty()) throw std::runtime_error(taken.error);
  return taken.snapshot;
}

void copy_png_to_clipboard(const std::string& png) {
  std::promise<std::string> done;
  // The caller waits below for the result, so `png` can be captured by reference without a copy.
  on_main_thread([&png, &done] {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    std::string failure;
    if (loader) {
      const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error);
      // The loader is closed in every case; its error matters only when the data went in.
      const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
      // The pixbuf still belongs to the loader. The clipboard takes its own reference, so the
      // loader can be released afterwards.
      GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
      if (pixbuf) {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_image(clipboard, pixbuf);
        // Marked storable, the picture is offered to the desktop's clipboard manager when the main
        // loop ends, so that one that takes it keeps it after the app quits.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
      } else {
        failure = error ? error->message : "not a PNG image";
      }
      g_object_unref(loader);
    } else {
      failure = error ? error->message : "no PNG loader";
    }
    if (error) g_error_free(error);
    // An empty text reports success; the waiting thread throws on anything else.
    done.set_value(std::move(failure));
  });
  const std::string failure = done.get_future().get();
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace lumifa::shell::gtk
