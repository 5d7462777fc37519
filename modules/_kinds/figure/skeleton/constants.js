// Theme constants and helpers every figure's chart code may use.
const FIG_BG = LF_THEME.bg;
const FIG_PANEL = LF_THEME.panel;
const FIG_GRID = LF_THEME.grid;
const FIG_AXIS = LF_THEME.axis;
const FIG_TEXT = LF_THEME.text;
const FIG_DIM = LF_THEME.dim;
const FIG_ACCENT = LF_THEME.accent;
const FIG_WARN = LF_THEME.warn;
const FONT = { family: LF_THEME.font, size: 13, color: FIG_TEXT };
const NO_GRID = 'rgba(0,0,0,0)';

// True when the page was opened with an `export` query parameter (a clean still without controls).
const EXPORT = new URLSearchParams(location.search).has('export');

// Turns "#RRGGBB" into "rgba(r,g,b,a)".
function rgba(hex, a) {
  const n = parseInt(hex.slice(1), 16);
  return 'rgba(' + ((n >> 16) & 255) + ',' + ((n >> 8) & 255) + ',' + (n & 255) + ',' + a + ')';
}

// Relative luminance of a '#RRGGBB' colour, and the contrast ratio of two.
function luminance(hex) {
  const n = parseInt(hex.slice(1), 16);
  const ch = (v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * ch((n >> 16) & 255) + 0.7152 * ch((n >> 8) & 255) + 0.0722 * ch(n & 255);
}

function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// A label's ink on the chart's page (or a halo of it round the glyphs): `colour` where it reads
// at 4.5 : 1, else the same hue shaded towards black (white on a dark page) just far enough.
// A colour not written '#RRGGBB' is returned as it is.
function readableInk(colour) {
  if (!/^#[0-9a-f]{6}$/i.test(colour) || contrast(colour, FIG_BG) >= 4.5) return colour;
  const n = parseInt(colour.slice(1), 16);
  const rgb = [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  const to = luminance(FIG_BG) > 0.5 ? 0 : 255;
  for (let t = 0.02; t < 1; t += 0.02) {
    const hex = '#' + rgb.map((v) => Math.round(v + (to - v) * t).toString(16).padStart(2, '0')).join('');
    if (contrast(hex, FIG_BG) >= 4.5) return hex.toUpperCase();
  }
  return to ? '#FFFFFF' : '#000000';
}

// Returns a visible axis in the house style; `grid: false` hides the grid lines, any other
// member (range, tickvals, ticktext, tickfont, ticklen …) is passed through and wins.
function figAxis(opts) {
  const { title, grid = true, ...rest } = opts;
  return Object.assign({
    title: { text: title, font: { color: FIG_DIM, size: 15 } },
    zeroline: false,
    showline: true,
    linecolor: FIG_AXIS,
    ticks: 'outside',
    tickcolor: FIG_AXIS,
    ticklen: 6,
    tickfont: { color: FIG_TEXT, size: 13 },
    gridcolor: grid ? FIG_GRID : NO_GRID
  }, rest);
}

// Returns one text trace for many labels ({ x, y, text, color }) in the theme font at `size` px:
// every point is a draggable label of its own, and the library, which lays out and draws each
// trace on its own, pays for one trace when the chart opens. `rest` members are added and win.
function textLabels(labels, size, rest) {
  return Object.assign({
    type: 'scatter',
    mode: 'text',
    x: labels.map((l) => l.x),
    y: labels.map((l) => l.y),
    text: labels.map((l) => l.text),
    textfont: { family: LF_THEME.font, size: size, color: labels.map((l) => l.color) },
    hoverinfo: 'skip'
  }, rest);
}

// Returns `text` as a superscript of an axis title (15 px) drawn at 12 px: the library's own
// superscript is 70 % of its line, too small to read from the back of a room.
function sup(text) {
  return '<sup><span style="font-size:' + (12 / 10.5) + 'em">' + text + '</span></sup>';
}

// Returns the footnote annotation centred below the plot, pinned `yshift` pixels under its
// bottom edge so it keeps its distance from the x-axis title whatever the plot height.
function footnote(text, opts) {
  const { yshift = -66, size = 12, color = FIG_DIM } = opts || {};
  return {
    xref: 'paper', yref: 'paper', x: 0.5, y: 0, xanchor: 'center', yanchor: 'top', yshift: yshift,
    showarrow: false, align: 'center', text: text,
    font: { family: LF_THEME.font, size: size, color: color }
  };
}
