#include "shell/gtk/gtk_window_frame.hpp"

#include <gdk/gdkx.h>

#include <memory>
#include <vector>

namespace lumifa::shell::gtk {
namespace {

constexpr int kBorder = 5;   // thickness of a resize border, in pixels
constexpr int kCorner = 16;  // how far a corner's grip reaches along each of its two edges

// One piece of the border: an edge strip between its corners, or one arm of a
// corner's L. Each piece has one edge and one cursor, so the cursor is right
// the moment the pointer enters.
struct Piece {
  GdkWindowEdge edge;
  GtkAlign halign, valign;
  int width, height;  // -1: the whole length of the side, less the corners
  const char* cursor;
};

constexpr Piece kPieces[] = {
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, -1, kBorder, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, -1, kBorder, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, kBorder, -1, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, kBorder, -1, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kCorner, kBorder, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, kBorder, kCorner, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kCorner, kBorder, "ne-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, kBorder, kCorner, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, kCorner, kBorder, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, kBorder, kCorner, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, kCorner, kBorder, "se-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, kBorder, kCorner, "se-resize"},
};

using Boxes = std::vector<GtkWidget*>;  // one per piece, in kPieces order

const Piece& piece_of(GtkWidget* box) {
  return *static_cast<const Piece*>(g_object_get_data(G_OBJECT(box), "lumifa-piece"));
}

void on_realize(GtkWidget* box, gpointer) {
  GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(box), piece_of(box).cursor);
  gdk_window_set_cursor(gtk_widget_get_window(box), cursor);
  if (cursor) g_object_unref(cursor);
}

gboolean on_press(GtkWidget* box, GdkEventButton* event, gpointer window) {
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return TRUE;
  gtk_window_begin_resize_drag(GTK_WINDOW(window), piece_of(box).edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

// A maximized or full-screen window has no edges to drag: the page gets those
// pixels back.
gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  const bool fixed = event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
  for (GtkWidget* box : *static_cast<Boxes*>(data)) gtk_widget_set_visible(box, !fixed);
  return FALSE;
}

GtkWidget* make_box(const Piece& piece, GtkWindow* window) {
  GtkWidget* box = gtk_event_box_new();
  g_object_set_data(G_OBJECT(box), "lumifa-piece", const_cast<Piece*>(&piece));
  gtk_widget_set_app_paintable(box, TRUE);  // draws nothing: only its input area and cursor matter
  gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
  gtk_widget_set_halign(box, piece.halign);
  gtk_widget_set_valign(box, piece.valign);
  gtk_widget_set_size_request(box, piece.width, piece.height);
  // An edge strip leaves its two ends to the corners.
  if (piece.width < 0) {
    gtk_widget_set_margin_start(box, kCorner);
    gtk_widget_set_margin_end(box, kCorner);
  }
  if (piece.height < 0) {
    gtk_widget_set_margin_top(box, kCorner);
    gtk_widget_set_margin_bottom(box, kCorner);
  }
  g_signal_connect(box, "realize", G_CALLBACK(on_realize), nullptr);
  g_signal_connect(box, "button-press-event", G_CALLBACK(on_press), window);
  gtk_widget_show(box);
  return box;
}

struct AboveWatch {
  std::function<void(bool)> changed;
  bool above = false;  // as last reported
};

bool has_state(GdkWindow* window, const char* state) {
  GdkAtom type;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(window, gdk_atom_intern_static_string("_NET_WM_STATE"), gdk_atom_intern_static_string("ATOM"),
                        0, 1024, FALSE, &type, &format, &length, &data))
    return false;
  const GdkAtom wanted = gdk_atom_intern(state, FALSE);
  const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
  bool found = false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(length) / sizeof(GdkAtom); ++i)
    found = found || atoms[i] == wanted;
  g_free(data);
  return found;
}

GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  GdkDisplay* display = gdk_display_get_default();
  if (event->xproperty.atom != gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE"))
    return GDK_FILTER_CONTINUE;
  GdkWindow* window = gdk_x11_window_lookup_for_display(display, event->xproperty.window);
  auto& watch = *static_cast<AboveWatch*>(data);
  const bool above = window && has_state(window, "_NET_WM_STATE_ABOVE");
  if (above != watch.above) {
    watch.above = above;
    watch.changed(above);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void add_with_resize_borders(GtkWindow* window, GtkWidget* content) {
  auto boxes = std::make_unique<Boxes>();
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  for (const Piece& piece : kPieces) {
    boxes->push_back(make_box(piece, window));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), boxes->back());
  }
  gtk_widget_show(overlay);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  // The list lives as long as the window's signal handler does.
  g_signal_connect_data(
      window, "window-state-event", G_CALLBACK(on_state), boxes.release(),
      [](gpointer data, GClosure*) { delete static_cast<Boxes*>(data); }, GConnectFlags{});
}

void set_app_icon(GtkWindow* window, const char* icon_name, std::string_view svg) {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon_name)) {
    gtk_window_set_default_icon_name(icon_name);
    gtk_window_set_icon_name(window, icon_name);
    return;
  }
  // Not installed (a build run from its own folder): draw the embedded icon at
  // the sizes task bars and window switchers ask for.
  GList* icons = nullptr;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
    if (!loader) break;  // no SVG loader for GdkPixbuf on this system
    gdk_pixbuf_loader_set_size(loader, size, size);
    const bool written =
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(svg.data()), svg.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    if (GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr)
      icons = g_list_append(icons, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  if (!icons) return;
  gtk_window_set_default_icon_list(icons);
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

void watch_keep_above(GtkWindow* window, std::function<void(bool above)> changed) {
  // GDK reports keep-above only as the application last asked for it, not what
  // the window manager did since, so the window's _NET_WM_STATE is read each
  // time the manager changes it.
  auto* watch = new AboveWatch{std::move(changed)};
  g_object_set_data_full(G_OBJECT(window), "lumifa-above-watch", watch,
                         [](gpointer data) { delete static_cast<AboveWatch*>(data); });
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     GdkWindow* gdk_window = gtk_widget_get_window(widget);
                     if (GDK_IS_X11_WINDOW(gdk_window)) gdk_window_add_filter(gdk_window, on_x_event, data);
                   }),
                   watch);
  g_signal_connect(window, "unrealize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     GdkWindow* gdk_window = gtk_widget_get_window(widget);
                     if (GDK_IS_X11_WINDOW(gdk_window)) gdk_window_remove_filter(gdk_window, on_x_event, data);
                   }),
                   watch);
}

}  // namespace lumifa::shell::gtk
