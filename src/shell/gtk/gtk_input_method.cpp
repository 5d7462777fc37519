/*
 * Stands between WebKit's input-method interface and a GtkIMContext. What the engine tells it
 * (keys, focus, caret, surrounding text) goes through the class's function table to the GTK
 * context, and that context's signals are emitted again under the names WebKit listens for. The
 * text being composed is not sent along: after a preedit signal the engine fetches it through
 * get_preedit. The client window is taken at focus from the window that use_window_input_method
 * stored, so that must be stored before the view gets the context.
 */
#include "shell/gtk/gtk_input_method.hpp"

#include <string>

namespace lumifa::shell::gtk {
namespace {

struct WindowInputMethod {
  // Must stay the first member: the casts between this struct, the WebKit context and GObject rely
  // on all of them sharing one address.
  WebKitInputMethodContext parent;
  GtkIMContext* im;
  GtkWidget* window;  // not owned: the window outlives its view
  // Not owned either: the view holds this context, so a reference back would keep both alive.
  GtkWidget* view;
  std::string* surrounding;  // the text around the caret as last told, and the caret's byte index
  int surrounding_cursor;
};

struct WindowInputMethodClass {
  WebKitInputMethodContextClass parent_class;
};

G_DEFINE_TYPE(WindowInputMethod, window_input_method, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

WindowInputMethod* self_of(WebKitInputMethodContext* context) { return reinterpret_cast<WindowInputMethod*>(context); }

// Translates by name because the two enumerations are numbered differently: WebKit's digits is 1,
// which GTK reads as alpha. A purpose without a case becomes free-form text.
GtkInputPurpose gtk_purpose(WebKitInputPurpose purpose) {
  switch (purpose) {
    case WEBKIT_INPUT_PURPOSE_DIGITS: return GTK_INPUT_PURPOSE_DIGITS;
    case WEBKIT_INPUT_PURPOSE_NUMBER: return GTK_INPUT_PURPOSE_NUMBER;
    case WEBKIT_INPUT_PURPOSE_PHONE: return GTK_INPUT_PURPOSE_PHONE;
    case WEBKIT_INPUT_PURPOSE_URL: return GTK_INPUT_PURPOSE_URL;
    case WEBKIT_INPUT_PURPOSE_EMAIL: return GTK_INPUT_PURPOSE_EMAIL;
    case WEBKIT_INPUT_PURPOSE_PASSWORD: return GTK_INPUT_PURPOSE_PASSWORD;
    default: return GTK_INPUT_PURPOSE_FREE_FORM;
  }
}

void on_purpose(GObject* object, GParamSpec*, gpointer) {
  auto* context = WEBKIT_INPUT_METHOD_CONTEXT(object);
  g_object_set(self_of(context)->im, "input-purpose",
               gtk_purpose(webkit_input_method_context_get_input_purpose(context)), nullptr);
}

void window_input_method_init(WindowInputMethod* self) {
  self->im = gtk_im_multicontext_new();
  self->window = nullptr;
  self->view = nullptr;
  // Held by pointer because GObject allocates the instance without running C++ constructors;
  // `finalize` deletes it.
  self->surrounding = new std::string;
  self->surrounding_cursor = 0;
  // Connected swapped, so the callback's first argument is `self` and not the GTK context that
  // raised the signal.
  g_signal_connect_swapped(self->im, "preedit-start",
                           G_CALLBACK(+[](gpointer context) { g_signal_emit_by_name(context, "preedit-started"); }),
                           self);
  g_signal_connect_swapped(self->im, "preedit-changed",
                           G_CALLBACK(+[](gpointer context) { g_signal_emit_by_name(context, "preedit-changed"); }),
                           self);
  g_signal_connect_swapped(self->im, "preedit-end",
                           G_CALLBACK(+[](gpointer context) { g_signal_emit_by_name(context, "preedit-finished"); }),
                           self);
  g_signal_connect(self->im, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer context) {
                     g_signal_emit_by_name(context, "committed", text);
                   }),
                   self);
  // The input method asks for the surrounding text at a time of its own choosing, so the answer
  // comes from the copy notify_surrounding last stored. Before the first one it is an empty string
  // with the caret at 0. TRUE says that the text was supplied.
  g_signal_connect(self->im, "retrieve-surrounding", G_CALLBACK(+[](GtkIMContext* im, gpointer data) {
                     auto* self = static_cast<WindowInputMethod*>(data);
                     gtk_im_context_set_surrounding(im, self->surrounding->c_str(),
                                                    static_cast<int>(self->surrounding->size()),
                                                    self->surrounding_cursor);
                     return TRUE;
                   }),
                   self);
  g_signal_connect(self->im, "delete-surrounding",
                   G_CALLBACK(+[](GtkIMContext*, int offset, int count, gpointer context) {
                     // The offset is signed and counted in characters from the caret: offset -1
                     // with count 1 removes the character just before it.
                     g_signal_emit_by_name(context, "delete-surrounding", offset, static_cast<guint>(count));
                     return TRUE;
                   }),
                   self);
  g_signal_connect(self, "notify::input-purpose", G_CALLBACK(on_purpose), nullptr);
}

void finalize(GObject* object) {
  auto* self = reinterpret_cast<WindowInputMethod*>(object);
  // The client window is withdrawn before this reference to the GTK context goes, and the parent's
  // finalize runs last, once the members here are released.
  gtk_im_context_set_client_window(self->im, nullptr);
  g_object_unref(self->im);
  delete self->surrounding;
  G_OBJECT_CLASS(window_input_method_parent_class)->finalize(object);
}

void get_preedit(WebKitInputMethodContext* context, char** text, GList** underlines, guint* cursor_offset) {
  char* preedit = nullptr;
  PangoAttrList* attributes = nullptr;
  int cursor = 0;
  gtk_im_context_get_preedit_string(self_of(context)->im, &preedit, &attributes, &cursor);
  if (attributes) pango_attr_list_unref(attributes);
  // The text being composed is shown underlined as a whole.
  if (underlines) {
    // Counted in characters, not bytes: two Chinese characters take six bytes in UTF-8 but give an
    // underline from 0 to 2. An empty text gets a null list.
    const auto length = static_cast<guint>(g_utf8_strlen(preedit, -1));
    *underlines = length ? g_list_prepend(nullptr, webkit_input_method_underline_new(0, length)) : nullptr;
  }
  if (cursor_offset) *cursor_offset = static_cast<guint>(cursor);
  // The string from GTK belongs to this function until it is handed to the caller, so it is freed
  // here when the caller did not ask for it.
  if (text) *text = preedit;
  else g_free(preedit);
}

void notify_focus_in(WebKitInputMethodContext* context) {
  auto* self = self_of(context);
  // Set at the first focus, when the window has long been realized.
  if (GdkWindow* client = self->window ? gtk_widget_get_window(self->window) : nullptr)
    gtk_im_context_set_client_window(self->im, client);
  gtk_im_context_focus_in(self->im);
}

void notify_cursor_area(WebKitInputMethodContext* context, int x, int y, int width, int height) {
  auto* self = self_of(context);
  // The engine tells the caret in the view's coordinates; the input method wants the window's.
  int window_x = x, window_y = y;
  // With the view placed 40 pixels below the window's top edge, a caret at (10, 20) becomes (10,
  // 60). Width and height need no change.
  if (self->view && self->window)
    gtk_widget_translate_coordinates(self->view, self->window, x, y, &window_x, &window_y);
  const GdkRectangle area{window_x, window_y, width, height};
  gtk_im_context_set_cursor_location(self->im, &area);
}

void notify_surrounding(WebKitInputMethodContext* context, const char* text, guint length, guint cursor_index, guint) {
  auto* self = self_of(context);
  // `length` and `cursor_index` count bytes, as GTK's call expects. A null text is stored as
  // empty. The copy is kept for later requests and also passed on at once.
  self->surrounding->assign(text ? text : "", text ? length : 0);
  self->surrounding_cursor = static_cast<int>(cursor_index);
  gtk_im_context_set_surrounding(self->im, self->surrounding->c_str(), static_cast<int>(self->surrounding->size()),
                                 self->surrounding_cursor);
}

void window_input_method_class_init(WindowInputMethodClass* klass) {
  // Replaces the parent's entries for this class only; `finalize` still calls the parent's through
  // window_input_method_parent_class.
  G_OBJECT_CLASS(klass)->finalize = finalize;
  auto* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
  context->set_enable_preedit = [](WebKitInputMethodContext* c, gboolean enabled) {
    gtk_im_context_set_use_preedit(self_of(c)->im, enabled);
  };
  context->get_preedit = get_preedit;
  context->filter_key_event = [](WebKitInputMethodContext* c, GdkEventKey* event) {
    return gtk_im_context_filter_keypress(self_of(c)->im, event);
  };
  context->notify_focus_in = notify_focus_in;
  context->notify_focus_out = [](WebKitInputMethodContext* c) { gtk_im_context_focus_out(self_of(c)->im); };
  context->notify_cursor_area = notify_cursor_area;
  context->notify_surrounding = notify_surrounding;
  context->reset = [](WebKitInputMethodContext* c) { gtk_im_context_reset(self_of(c)->im); };
}

}  // namespace

// Both pointers are stored before the view receives the context, since a focus or caret call may
// follow and reads them. The view keeps a reference of its own, so the creating one is given up at
// the end.
void use_window_input_method(WebKitWebView* view, GtkWindow* window) {
  auto* context = static_cast<WindowInputMethod*>(g_object_new(window_input_method_get_type(), nullptr));
  context->window = GTK_WIDGET(window);
  context->view = GTK_WIDGET(view);
  webkit_web_view_set_input_method_context(view, WEBKIT_INPUT_METHOD_CONTEXT(context));
  g_object_unref(context);
}

}  // namespace lumifa::shell::gtk
