// Helpers for driving the running app as a user does and for reading what it shows: waiting on
// the catalogue, clicking, the window manager's view of the window, the GTK save dialog, a file
// dropped from another application, and PNG files (an exported image's size, a screenshot's pixels).
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { inflateSync } from 'node:zlib';
import { waitFor, xdotool } from './harness.mjs';

const run = promisify(execFile);

/** Waits until a script expression is truthy in the catalogue page; returns its value. */
export function until(app, expression, what = expression, timeout = undefined) {
  return waitFor(() => app.session.execute(`return ${expression};`), what, timeout);
}

/**
 * Runs a function body (with `arguments`, as execute does) in the document of the first frame
 * that matches `frameCss` and returns its result; the driver is back in the top document after.
 * A module document has an origin of its own: the catalogue's scripts cannot look into it.
 */
export async function inFrame(app, frameCss, script, ...args) {
  await app.session.switchToFrame(await app.session.find(frameCss));
  try {
    return await app.session.execute(script, ...args);
  } finally {
    await app.session.switchToFrame(null);
  }
}

/** Waits until a script expression is truthy in the document of the frame `frameCss` finds. */
export function untilInFrame(app, frameCss, expression, what = expression, timeout = undefined) {
  return waitFor(() => inFrame(app, frameCss, `return ${expression};`).catch(() => false), what, timeout);
}

/** Returns an element's rectangle in the window's coordinates, the frame's offset added. */
export async function rectInFrame(app, frameCss, css) {
  const frame = await app.session.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.x, y: r.y };`, frameCss);
  const r = await inFrame(app, frameCss, `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`, css);
  return { x: frame.x + r.x, y: frame.y + r.y, width: r.width, height: r.height };
}

/** Waits until the catalogue has rendered its 16 cards (the document loads before React renders). */
export function rendered(app) {
  return until(app, `document.querySelectorAll('[data-anim-id]').length === 16`, 'the catalogue');
}

/**
 * Clicks the first element that matches a CSS selector, through the driver. The element is first
 * scrolled to the middle of its scroller: the driver scrolls only elements outside the viewport,
 * and one at the bottom edge of the catalogue lies under the status bar.
 */
export async function click(app, css) {
  const element = await app.session.find(css);
  await app.session.execute(`arguments[0].scrollIntoView({ block: 'center', inline: 'nearest' }); return true;`, {
    'element-6066-11e4-a52e-4f735466cecf': element,
  });
  await app.session.click(element);
}

/** Clicks the page's button whose text is exactly `text`. */
export async function clickButton(app, text) {
  const element = await app.session.execute(
    `return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]) ?? null;`,
    text,
  );
  if (!element) throw new Error(`no button "${text}" on the page`);
  await app.session.click(Object.values(element)[0]);
}

/** Returns the window manager's state atoms of a window (_NET_WM_STATE). */
export async function wmState(display, id) {
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_STATE'], { env: display.env });
  return stdout;
}

/**
 * Starts export_png through the page's bridge without waiting; its outcome lands in window.__export.
 * `args.data`, when a string, is the base64 text of the bytes sent (as a Uint8Array).
 */
export function startExport(app, args) {
  return app.session.execute(
    `window.__export = null;
     const args = arguments[0];
     if (typeof args.data === 'string') args.data = Uint8Array.from(atob(args.data), (c) => c.charCodeAt(0));
     window.__SHELL_INTERNALS__.invoke('export_png', args).then(
       (value) => { window.__export = { resolved: value }; }, (error) => { window.__export = { rejected: error }; });
     return true;`,
    args,
  );
}

/** Waits for the export started by startExport to end: {resolved: path} or {rejected: error}. */
export function exportOutcome(app, timeout = undefined) {
  return waitFor(() => app.session.execute('return window.__export'), 'the export to end', timeout);
}

/** Returns the app's visible X windows. */
export async function visibleWindows(app) {
  const { stdout } = await xdotool(app.display, 'search', '--all', '--onlyvisible', '--pid', String(app.pid), '--name', '.*').catch(
    () => ({ stdout: '' }),
  );
  return stdout.trim().split('\n').filter(Boolean);
}

/** Waits for the save dialog (the app's one visible window besides the main window) and activates it. */
export async function saveDialog(app, timeout = 30_000) {
  const main = await app.window();
  const id = await waitFor(async () => (await visibleWindows(app)).find((w) => w !== main), 'the save dialog', timeout);
  await xdotool(app.display, 'windowactivate', '--sync', id);
  return id;
}

/** In the open save dialog, replaces the selected suggested name with a full path and saves. */
export async function saveAs(app, path) {
  await xdotool(app.display, 'key', '--clearmodifiers', 'ctrl+a');
  await xdotool(app.display, 'type', '--delay', '10', path);
  await xdotool(app.display, 'key', '--clearmodifiers', 'Return');
}

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

/** Reads width and height from a PNG's IHDR chunk; throws when the bytes are not a PNG. */
export function pngSize(bytes) {
  if (!bytes.subarray(0, 8).equals(SIGNATURE) || bytes.toString('latin1', 12, 16) !== 'IHDR') throw new Error('not a PNG file');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

/**
 * Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what the driver's screenshots are) into
 * RGBA pixels: {width, height, pixels}.
 */
export function decodePng(bytes) {
  const { width, height } = pngSize(bytes);
  const [depth, colour, , , interlace] = bytes.subarray(24, 29);
  const channels = { 2: 3, 6: 4 }[colour];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error(`unsupported PNG (depth ${depth}, colour type ${colour})`);
  const chunks = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = (line[i] + predictor) & 0xff;
    }
  }
  const pixels = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; p++) {
    rows.copy(pixels, p * 4, p * channels, p * channels + 3);
    pixels[p * 4 + 3] = channels === 4 ? rows[p * channels + 3] : 255;
  }
  return { width, height, pixels };
}

/** Visits the RGBA value of every pixel of an image inside a rectangle {x, y, width, height}. */
function* pixelsIn(image, rect) {
  const x0 = Math.max(0, Math.floor(rect.x));
  const y0 = Math.max(0, Math.floor(rect.y));
  const x1 = Math.min(image.width, Math.ceil(rect.x + rect.width));
  const y1 = Math.min(image.height, Math.ceil(rect.y + rect.height));
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) yield (y * image.width + x) * 4;
}

/** The share of pixels inside a rectangle whose colour differs between two images of one size. */
export function changedShare(a, b, rect) {
  let changed = 0;
  let all = 0;
  for (const at of pixelsIn(a, rect)) {
    all++;
    if (a.pixels.readUInt32BE(at) !== b.pixels.readUInt32BE(at)) changed++;
  }
  return all ? changed / all : 0;
}

/** How many distinct colours the pixels inside a rectangle have (a blank area has one or two). */
export function colourCount(image, rect) {
  const seen = new Set();
  for (const at of pixelsIn(image, rect)) seen.add(image.pixels.readUInt32BE(at));
  return seen.size;
}

// A GTK window that offers one file URI by drag and drop, printing each step of the drag.
const DRAG_SOURCE_C = String.raw`
#include <gtk/gtk.h>
static const char *uri;
static void on_get(GtkWidget *w, GdkDragContext *c, GtkSelectionData *data, guint info, guint time, gpointer u) {
  const char *uris[] = {uri, NULL};
  gtk_selection_data_set_uris(data, (gchar **)uris);
  g_print("data taken\n");
}
static void on_begin(GtkWidget *w, GdkDragContext *c, gpointer u) { g_print("drag began\n"); }
static void on_end(GtkWidget *w, GdkDragContext *c, gpointer u) { g_print("drag ended\n"); gtk_main_quit(); }
static gboolean on_map(GtkWidget *w, GdkEvent *e, gpointer u) { g_print("ready\n"); return FALSE; }
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  uri = argv[1];
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "lumifa-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 150);
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(box, "drag-begin", G_CALLBACK(on_begin), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
`;

/** Compiles a small C program or module against GTK 3 once per run (the app builds against it). */
async function buildWithGtk(name, source, ...ccArgs) {
  const folder = join(tmpdir(), `lumifa-${name}-${process.pid}`);
  const binary = join(folder, name);
  if (existsSync(binary)) return binary;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.c`), source);
  const { stdout: flags } = await run('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']);
  await run('cc', [...ccArgs, '-o', binary, join(folder, `${name}.c`), ...flags.trim().split(/\s+/)]);
  return binary;
}

const dragSource = () => buildWithGtk('drag-source', DRAG_SOURCE_C);

// A GTK module loaded into the app (GTK_MODULES) that writes, for every dialog it maps, one JSON
// line: its title, whether it is modal, its parent's title and its buttons' labels, as GTK
// holds them (with mnemonic marks).
const DIALOG_PROBE_C = String.raw`
#include <gtk/gtk.h>
#include <stdio.h>
static void add_label(GtkWidget *w, gpointer out) {
  if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)))
    g_string_append_printf(out, "%s\"%s\"", ((GString *)out)->str[((GString *)out)->len - 1] == '[' ? "" : ",",
                           gtk_button_get_label(GTK_BUTTON(w)));
}
static gboolean on_map(GSignalInvocationHint *hint, guint n, const GValue *values, gpointer data) {
  GObject *object = g_value_get_object(&values[0]);
  if (!GTK_IS_DIALOG(object)) return TRUE;
  GtkWindow *dialog = GTK_WINDOW(object);
  GtkWindow *parent = gtk_window_get_transient_for(dialog);
  GString *line = g_string_new(NULL);
  g_string_append_printf(line, "{\"title\":\"%s\",\"modal\":%s,\"parent\":\"%s\",\"buttons\":[",
                         gtk_window_get_title(dialog) ? gtk_window_get_title(dialog) : "",
                         gtk_window_get_modal(dialog) ? "true" : "false",
                         parent && gtk_window_get_title(parent) ? gtk_window_get_title(parent) : "");
  GtkWidget *header = gtk_dialog_get_header_bar(GTK_DIALOG(dialog));
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_foreach(GTK_CONTAINER(header ? header : gtk_dialog_get_action_area(GTK_DIALOG(dialog))), add_label, line);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_string_append(line, "]}\n");
  FILE *f = fopen(g_getenv("LUMIFA_DIALOG_PROBE"), "a");
  if (f) { fputs(line->str, f); fclose(f); }
  g_string_free(line, TRUE);
  return TRUE;
}
G_MODULE_EXPORT void gtk_module_init(gint *argc, gchar ***argv) {
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
}
`;

/** Builds the dialog probe; returns the module's path, for GTK_MODULES. */
export const dialogProbe = () => buildWithGtk('dialog-probe.so', DIALOG_PROBE_C, '-shared', '-fPIC');

/**
 * Compiles the zh_CN.UTF-8 locale into a folder of its own once per run (the machine need not
 * have it generated); returns the environment that runs a program in it.
 */
export async function chineseLocale() {
  const folder = join(tmpdir(), `lumifa-locale-${process.pid}`);
  if (!existsSync(join(folder, 'zh_CN.UTF-8'))) {
    mkdirSync(folder, { recursive: true });
    await run('localedef', ['-i', 'zh_CN', '-f', 'UTF-8', join(folder, 'zh_CN.UTF-8')]);
  }
  return { LOCPATH: folder, LANG: 'zh_CN.UTF-8', LC_ALL: '', LANGUAGE: '' };
}

/**
 * Drags a file URI from another application's window with the real pointer and drops it on a
 * point of the window `target` (window coordinates): a genuine X drag and drop. `over` tells when
 * the drop target has seen the drag arrive. Returns whether the target took the dropped data.
 */
export async function dropFile(display, uri, target, x, y, over) {
  const source = spawn(await dragSource(), [uri], { env: display.env, stdio: ['ignore', 'pipe', 'inherit'] });
  let said = '';
  source.stdout.on('data', (chunk) => (said += chunk.toString()));
  try {
    await waitFor(async () => said.includes('ready'), 'the drag source window');
    const { stdout } = await xdotool(display, 'search', '--onlyvisible', '--name', '^lumifa-drag-source$');
    const window = stdout.trim().split('\n')[0];
    await xdotool(display, 'mousemove', '--window', window, '100', '75');
    await xdotool(display, 'mousedown', '1');
    await waitFor(async () => {
      await xdotool(display, 'mousemove_relative', '--sync', '4', '4');
      return said.includes('drag began');
    }, 'the drag to begin');
    await xdotool(display, 'mousemove', '--window', target, String(x), String(y));
    // The target hears of the drag on pointer motion over it: nudge until it has.
    await waitFor(async () => {
      await xdotool(display, 'mousemove_relative', '--sync', '--', '1', '0');
      return over();
    }, 'the drag to reach the target');
    await xdotool(display, 'mouseup', '1');
    await waitFor(async () => said.includes('drag ended'), 'the drag to end');
    return said.includes('data taken');
  } finally {
    source.kill();
  }
}
