// Draggable chart labels and the PNG export of the figure modules.
//
// LFLabels.enable(gd, mod), called right after Plotly.newPlot, makes the chart's text labels
// draggable with Pointer events, keeps moved positions per module (inside the viewer, the
// viewer keeps them; opened by itself, the document's localStorage), adds the
// save / reset / export controls to the page's button row, and answers the viewer's export
// request with the PNG of the chart composed under the page title, with the viewer's ink over
// the chart when the request carries it. Inside the viewer the chart's own export button asks
// the viewer to export, so both buttons give the same picture, name and dialog; a document
// opened by itself downloads the picture under its title.
// Dragging is an enhancement: whatever fails inside enable leaves the chart as drawn.
(function () {
  'use strict';

  var STORE_PREFIX = 'lf-labels:';
  var LEGACY_KEY = /^[ta]{1,2}:[0-9]+$/;
  var MSG = window.LFFrame.messages;

  // Export geometry in logical pixels; the image is rendered at EXPORT_SCALE device pixels each.
  // The chart is redrawn at 960 × 628 and placed at (20, 70) on a 1000 × 718 canvas: 2500 × 1795.
  var EXPORT_SCALE = 2.5;
  var CHART_W = 960;
  var CHART_H = 628;
  var CHART_X = 20;
  var CHART_Y = 70;
  var MARGIN = 20;
  var EXPORT_FONT = "system-ui,-apple-system,'PingFang SC','Microsoft YaHei','Noto Sans CJK SC',sans-serif";

  // Grab margin around an arrow label's text, and the smallest grab radius of a text-less arrow.
  var GRAB_PAD = 6;
  var EMPTY_ARROW_GRAB = 12;

  function isObject(v) {
    return v !== null && typeof v === 'object' && !Array.isArray(v);
  }

  function isNumber(v) {
    return typeof v === 'number' && isFinite(v);
  }

  function hasOwn(obj, key) {
    return Object.prototype.hasOwnProperty.call(obj, key);
  }

  function stripTags(s) {
    return s.replace(/<[^>]*>/g, '');
  }

  // Plotly returns promises for every update; a rejected one must not become an unhandled error.
  function quiet(p) {
    if (p && typeof p.catch === 'function') p.catch(function () {});
  }

  // Float sums of pixel steps seldom land exactly on the code position again.
  function differs(a, b) {
    return Math.abs(a - b) > 1e-9 * Math.max(1, Math.abs(b));
  }

  // ---- stored arrangement -------------------------------------------------------------------

  // Inside the viewer the positions live in the catalogue's storage, where they always were: the
  // module's own origin has a storage of its own. The viewer hands them over once asked.
  var framed = window.LFFrame.framed;
  var viewerStore; // the viewer's answer, undefined until it came
  var waitingForStore = [];

  if (framed) {
    window.LFFrame.on(MSG.labels, function (data) {
      if (viewerStore !== undefined) return;
      viewerStore = isObject(data.store) ? data.store : {};
      waitingForStore.splice(0).forEach(function (fn) { fn(); });
    });
    window.LFFrame.post({ type: MSG.labelsAsk });
  }

  // Calls `fn` once the stored positions can be read: at once (its exception the caller's), or
  // when the viewer answered (an exception then leaves the labels where the chart put them).
  function whenStored(fn) {
    if (!framed || viewerStore !== undefined) return fn();
    waitingForStore.push(function () {
      try {
        fn();
      } catch (e) {
        // Enhancement only.
      }
    });
  }

  function loadStore(mod) {
    if (framed) return JSON.parse(JSON.stringify(viewerStore || {}));
    try {
      var raw = window.localStorage.getItem(STORE_PREFIX + mod);
      var parsed = raw ? JSON.parse(raw) : null;
      return isObject(parsed) ? parsed : {};
    } catch (e) {
      return {};
    }
  }

  function saveStore(mod, store) {
    if (framed) {
      viewerStore = store;
      window.LFFrame.post({ type: MSG.labelsSave, store: store });
      return;
    }
    try {
      window.localStorage.setItem(STORE_PREFIX + mod, JSON.stringify(store));
    } catch (e) {
      // Storage unavailable: positions live for this visit only.
    }
  }

  function removeStore(mod) {
    if (framed) {
      viewerStore = {};
      window.LFFrame.post({ type: MSG.labelsSave, store: null });
      return;
    }
    try {
      window.localStorage.removeItem(STORE_PREFIX + mod);
    } catch (e) {
      // Nothing stored that could be removed.
    }
  }

  // ---- items --------------------------------------------------------------------------------

  function fontSize(font) {
    return font && isNumber(font.size) ? font.size : 12;
  }

  function isDataRef(ref) {
    return ref === undefined || ref === null || ref === 'data';
  }

  // Collects the draggable labels: the points of text traces, then annotations without arrow in
  // data coordinates and annotations with arrow. Keys count repeats of kind + text, so they do
  // not depend on array positions.
  function collectItems(gd) {
    var items = [];
    var seen = {};

    function add(item) {
      var base = item.kind + ':' + item.text;
      var n = hasOwn(seen, base) ? seen[base] : 0;
      seen[base] = n + 1;
      item.key = base + '#' + n;
      items.push(item);
    }

    // Every point of a text trace is a label: a chart may draw many labels as one trace.
    (gd.data || []).forEach(function (tr, i) {
      if (!tr || typeof tr.mode !== 'string' || tr.mode.indexOf('text') < 0) return;
      if (!Array.isArray(tr.x) || !Array.isArray(tr.y) || tr.x.length !== tr.y.length) return;
      var font = tr.textfont || {};
      tr.x.forEach(function (x, pt) {
        var y = tr.y[pt];
        if (!isNumber(x) || !isNumber(y)) return;
        var text = Array.isArray(tr.text) ? tr.text[pt] : tr.text;
        var size = Array.isArray(font.size) ? font.size[pt] : font.size;
        add({ kind: 't', idx: i, pt: pt, text: text == null ? '' : String(text), x: x, y: y, ox: x, oy: y, fs: isNumber(size) ? size : 12 });
      });
    });

    ((gd.layout && gd.layout.annotations) || []).forEach(function (an, i) {
      if (!isObject(an)) return;
      var text = stripTags(an.text == null ? '' : String(an.text));
      if (an.showarrow === false && isDataRef(an.xref) && isDataRef(an.yref)) {
        if (!isNumber(an.x) || !isNumber(an.y)) return;
        add({ kind: 'a', idx: i, text: text, x: an.x, y: an.y, ox: an.x, oy: an.y, fs: fontSize(an.font) });
      } else if (an.showarrow === true) {
        var ax = isNumber(an.ax) ? an.ax : 0;
        var ay = isNumber(an.ay) ? an.ay : 0;
        add({ kind: 'aa', idx: i, text: text, ax: ax, ay: ay, oax: ax, oay: ay, fs: fontSize(an.font) });
      }
    });
    return items;
  }

  function isMoved(it) {
    return it.kind === 'aa'
      ? differs(it.ax, it.oax) || differs(it.ay, it.oay)
      : differs(it.x, it.ox) || differs(it.y, it.oy);
  }

  // Puts the text labels of `list` at their current positions, in one restyle of the traces
  // they belong to (the other points of those traces keep theirs).
  function restyleTexts(gd, list) {
    var byTrace = {};
    var order = [];
    list.forEach(function (it) {
      if (it.kind !== 't') return;
      if (!hasOwn(byTrace, it.idx)) {
        var tr = gd.data[it.idx];
        byTrace[it.idx] = { x: tr.x.slice(), y: tr.y.slice() };
        order.push(it.idx);
      }
      byTrace[it.idx].x[it.pt] = it.x;
      byTrace[it.idx].y[it.pt] = it.y;
    });
    if (!order.length) return;
    quiet(window.Plotly.restyle(gd, {
      x: order.map(function (i) { return byTrace[i].x; }),
      y: order.map(function (i) { return byTrace[i].y; })
    }, order));
  }

  // Applies the current positions of `list` in one restyle and one relayout.
  function applyPositions(gd, list) {
    restyleTexts(gd, list);
    var update = {};
    var any = false;
    list.forEach(function (it) {
      if (it.kind === 't') return;
      var p = 'annotations[' + it.idx + '].';
      if (it.kind === 'a') {
        update[p + 'x'] = it.x;
        update[p + 'y'] = it.y;
      } else {
        update[p + 'ax'] = it.ax;
        update[p + 'ay'] = it.ay;
      }
      any = true;
    });
    if (any) quiet(window.Plotly.relayout(gd, update));
  }

  // Moves records stored under old index-based keys (kind ":" index) to the first item of the
  // same kind and text that has no record yet. Returns whether anything changed.
  function migrateLegacy(records, items) {
    var changed = false;
    Object.keys(records).forEach(function (key) {
      if (!LEGACY_KEY.test(key)) return;
      var rec = records[key];
      delete records[key];
      changed = true;
      if (!isObject(rec) || typeof rec.text !== 'string' || rec.text === '') return;
      var kind = key.slice(0, key.indexOf(':'));
      for (var i = 0; i < items.length; i++) {
        var it = items[i];
        if (it.kind === kind && it.text === rec.text && !hasOwn(records, it.key)) {
          records[it.key] = rec;
          return;
        }
      }
    });
    return changed;
  }

  function restore(gd, mod, items) {
    var store = loadStore(mod);
    if (!isObject(store.items)) return;
    var records = store.items;
    if (migrateLegacy(records, items)) saveStore(mod, store);
    var restored = items.filter(function (it) {
      var rec = hasOwn(records, it.key) ? records[it.key] : null;
      if (!isObject(rec) || rec.text !== it.text) return false;
      if (it.kind === 'aa') {
        if (!isNumber(rec.ax) || !isNumber(rec.ay)) return false;
        it.ax = rec.ax;
        it.ay = rec.ay;
      } else {
        if (!isNumber(rec.x) || !isNumber(rec.y)) return false;
        it.x = rec.x;
        it.y = rec.y;
      }
      return true;
    });
    if (restored.length) applyPositions(gd, restored);
  }

  // Writes records for moved items and drops those of unmoved ones; keys of labels that no
  // longer exist and other members of the stored object stay untouched.
  function persist(mod, items) {
    var store = loadStore(mod);
    if (!isObject(store.items)) store.items = {};
    items.forEach(function (it) {
      if (!isMoved(it)) {
        delete store.items[it.key];
      } else if (it.kind === 'aa') {
        store.items[it.key] = { text: it.text, ax: it.ax, ay: it.ay };
      } else {
        store.items[it.key] = { text: it.text, x: it.x, y: it.y };
      }
    });
    saveStore(mod, store);
  }

  function resetItems(gd, mod, items) {
    removeStore(mod);
    items.forEach(function (it) {
      if (it.kind === 'aa') {
        it.ax = it.oax;
        it.ay = it.oay;
      } else {
        it.x = it.ox;
        it.y = it.oy;
      }
    });
    applyPositions(gd, items);
  }

  // ---- geometry -----------------------------------------------------------------------------

  // Screen pixels per layout pixel: the zoom a full-screen stage applies, 1 on a normal page.
  function stageScale(gd) {
    var w = gd.getBoundingClientRect().width;
    var ow = gd.offsetWidth;
    return w && ow ? w / ow : 1;
  }

  // Pixel ↔ data mapping of the main linear axes, or null when the chart has none yet.
  function axisMapping(gd) {
    var fl = gd._fullLayout;
    var xa = fl && fl.xaxis;
    var ya = fl && fl.yaxis;
    if (!xa || !ya || !xa._length || !ya._length || xa.type !== 'linear' || ya.type !== 'linear') return null;
    var box = gd.getBoundingClientRect();
    var sc = stageScale(gd);
    var sx = (xa.range[1] - xa.range[0]) / xa._length;
    var sy = (ya.range[1] - ya.range[0]) / ya._length;
    return {
      sx: sx,
      sy: sy,
      sc: sc,
      toData: function (cX, cY) {
        return {
          x: xa.range[0] + ((cX - box.left) / sc - xa._offset) * sx,
          y: ya.range[1] - ((cY - box.top) / sc - ya._offset) * sy
        };
      }
    };
  }

  // On-screen box of an annotation's label: its text, or for a text-less arrow the (tiny) label
  // box at the arrow's tail. Looked up through the annotation's own rendered group, which Plotly
  // rebuilds on every relayout, so it is always current.
  function labelBox(gd, it) {
    var group = gd.querySelector('g.annotation[data-index="' + it.idx + '"]');
    if (!group) return null;
    var el = group.querySelector(it.text === '' ? 'rect.bg' : 'text.annotation-text');
    if (!el) return null;
    var r = el.getBoundingClientRect();
    var min = it.text === '' ? EMPTY_ARROW_GRAB : 0;
    return {
      cx: r.left + r.width / 2,
      cy: r.top + r.height / 2,
      hw: Math.max(r.width / 2 + GRAB_PAD, min),
      hh: Math.max(r.height / 2 + GRAB_PAD, min)
    };
  }

  // Returns the item under the pointer: the smallest normalised ellipse distance ≤ 1, the
  // earlier item on a tie; null when nothing is hit.
  function hitTest(gd, items, map, cX, cY) {
    var p = map.toData(cX, cY);
    var best = null;
    var bestD = Infinity;
    items.forEach(function (it) {
      var d = Infinity;
      if (it.kind !== 't') {
        var b = labelBox(gd, it);
        if (b) d = Math.pow((cX - b.cx) / b.hw, 2) + Math.pow((cY - b.cy) / b.hh, 2);
        else if (it.kind === 'aa') return;
      }
      if (it.kind !== 'aa') {
        // Ellipse about the anchor point. An annotation's label may lie beside its anchor
        // (anchored at its top or bottom, several lines), so its drawn box counts too.
        var hw = Math.max(it.text.length, 1) * it.fs * 0.52 * map.sx;
        var hh = it.fs * 0.75 * map.sy;
        d = Math.min(d, Math.pow((p.x - it.x) / hw, 2) + Math.pow((p.y - it.y) / hh, 2));
      }
      if (d <= 1 && d < bestD) {
        best = it;
        bestD = d;
      }
    });
    return best;
  }

  // ---- dragging -----------------------------------------------------------------------------

  // Draws one item at its current position.
  function commit(gd, it) {
    if (it.kind === 't') {
      restyleTexts(gd, [it]);
      return;
    }
    var update = {};
    var p = 'annotations[' + it.idx + '].';
    if (it.kind === 'a') {
      update[p + 'x'] = it.x;
      update[p + 'y'] = it.y;
    } else {
      update[p + 'ax'] = it.ax;
      update[p + 'ay'] = it.ay;
    }
    quiet(window.Plotly.relayout(gd, update));
  }

  // Plotly's drag layer carries a cursor class of its own, which an inherited cursor cannot
  // override; the inline style on it can, and clearing it lets the classes apply again.
  function showCursor(gd, cursor) {
    gd.style.cursor = cursor;
    var layers = gd.querySelectorAll('.draglayer');
    for (var i = 0; i < layers.length; i++) layers[i].style.cursor = cursor;
  }

  function attachDragging(gd, mod, items) {
    var drag = null;
    var frame = 0;

    function commitFrame() {
      frame = 0;
      if (drag) commit(gd, drag.item);
    }

    gd.addEventListener('pointerdown', function (ev) {
      if (drag || ev.button !== 0) return;
      var map = axisMapping(gd);
      var item = map && hitTest(gd, items, map, ev.clientX, ev.clientY);
      if (!item) return;
      ev.preventDefault();
      drag = {
        item: item,
        map: map,
        pointerId: ev.pointerId,
        cX: ev.clientX,
        cY: ev.clientY,
        x: item.x,
        y: item.y,
        ax: item.ax,
        ay: item.ay
      };
      try {
        gd.setPointerCapture(ev.pointerId);
      } catch (e) {
        // Without capture the drag still follows moves over the chart.
      }
    });

    gd.addEventListener('pointermove', function (ev) {
      if (!drag) {
        var map = axisMapping(gd);
        showCursor(gd, map && hitTest(gd, items, map, ev.clientX, ev.clientY) ? 'move' : '');
        return;
      }
      if (ev.pointerId !== drag.pointerId) return;
      ev.preventDefault();
      // Movement since the drag began, in layout pixels; measured from the start so that a
      // pointer brought back to where it began puts the label exactly back.
      var dx = (ev.clientX - drag.cX) / drag.map.sc;
      var dy = (ev.clientY - drag.cY) / drag.map.sc;
      var it = drag.item;
      if (it.kind === 'aa') {
        it.ax = drag.ax + dx;
        it.ay = drag.ay + dy;
      } else {
        it.x = drag.x + dx * drag.map.sx;
        it.y = drag.y - dy * drag.map.sy;
      }
      if (!frame) frame = window.requestAnimationFrame(commitFrame);
    });

    // A finger on a label must drag it, not pan or zoom the page (the browser would take the
    // gesture over and cancel the pointer) nor start the chart's own box zoom. Touch events follow
    // the pointerdown that began a drag; caught on the way down, they never reach the chart.
    function holdTouch(ev) {
      if (!drag) return;
      ev.preventDefault();
      ev.stopPropagation();
    }
    gd.addEventListener('touchstart', holdTouch, { passive: false, capture: true });
    gd.addEventListener('touchmove', holdTouch, { passive: false, capture: true });

    function end(ev) {
      if (!drag || ev.pointerId !== drag.pointerId) return;
      if (frame) window.cancelAnimationFrame(frame);
      frame = 0;
      var it = drag.item;
      drag = null;
      commit(gd, it);
      persist(mod, items);
    }
    gd.addEventListener('pointerup', end);
    gd.addEventListener('pointercancel', end);
  }

  // ---- controls -----------------------------------------------------------------------------

  function makeButton(text, onClick) {
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'kbtn';
    b.textContent = text;
    b.addEventListener('click', onClick);
    return b;
  }

  // Shows `text` on the button for `ms`, then its label again.
  function flash(b, text, label, ms) {
    clearTimeout(b._lfFlash);
    b.textContent = text;
    b._lfFlash = setTimeout(function () { b.textContent = label; }, ms);
  }

  function addControls(gd, mod, items) {
    var row = document.querySelector('.btnrow');
    if (!row) return;
    var save = makeButton('保存位置', function () {
      persist(mod, items);
      flash(save, '✓ 已保存', '保存位置', 1200);
    });
    var reset = makeButton('重置布局', function () {
      resetItems(gd, mod, items);
      flash(reset, '✓ 已还原', '重置布局', 1200);
    });
    var download = makeButton('导出PNG', function () {
      download.disabled = true;
      download.textContent = '导出中…';
      exportFromButton(gd, mod).then(function (outcome) {
        if (outcome === 'cancelled') {
          download.textContent = '导出PNG';
          download.disabled = false;
          return;
        }
        download.textContent = outcome === true ? '✓ 已下载' : '✗ 失败';
        setTimeout(function () {
          download.textContent = '导出PNG';
          download.disabled = false;
        }, 1500);
      });
    });
    var hint = document.createElement('span');
    hint.className = 'hint';
    hint.textContent = '文字标注可直接拖拽，位置自动保存';
    row.appendChild(save);
    row.appendChild(reset);
    row.appendChild(download);
    row.appendChild(hint);
  }

  // ---- PNG export ---------------------------------------------------------------------------

  function isOpaque(color) {
    if (typeof color !== 'string') return false;
    var c = color.replace(/\s+/g, '').toLowerCase();
    if (c === '' || c === 'transparent' || c === 'rgba(0,0,0,0)') return false;
    var m = /^rgba\((.*)\)$/.exec(c);
    return !(m && parseFloat(m[1].split(',').pop()) === 0);
  }

  function headingText(selector) {
    var head = document.querySelector('.pagehead');
    var el = head && head.querySelector(selector);
    return el ? stripTags(el.textContent || '') : null;
  }

  // A chart laid out in fixed pixels (autosize off, its own width and height) keeps its size, so
  // pixel offsets such as arrow tails still meet what sits at paper or data positions; it is then
  // scaled to fit the standard chart area. Every other chart is redrawn at the standard size.
  function exportSize(layout) {
    var fixed = layout.autosize === false && isNumber(layout.width) && isNumber(layout.height) &&
      layout.width > 0 && layout.height > 0;
    return fixed ? { w: layout.width, h: layout.height } : { w: CHART_W, h: CHART_H };
  }

  // Redraws a copy of the chart (current label positions included) off-screen at `size`
  // and renders it as a PNG data URL; the container and Plotly's state in it never outlive the call.
  // `onDrawn`, when given, sees the redrawn chart before it is rendered.
  function renderChart(gd, bg, size, scale, onDrawn) {
    var box = document.createElement('div');
    box.style.position = 'fixed';
    box.style.left = '-99999px';
    box.style.top = '0';
    box.style.width = size.w + 'px';
    box.style.height = size.h + 'px';
    box.style.background = bg;
    document.body.appendChild(box);
    function cleanup() {
      try {
        window.Plotly.purge(box);
      } finally {
        box.remove();
      }
    }
    return Promise.resolve().then(function () {
      var data = JSON.parse(JSON.stringify(gd.data));
      var layout = JSON.parse(JSON.stringify(gd.layout));
      // A chart that adapts its texts to the screen (full-screen sizes) gives the code's back for export.
      if (typeof gd._lfExportLayout === 'function') layout = gd._lfExportLayout(layout);
      if (typeof gd._lfExportData === 'function') data = gd._lfExportData(data);
      layout.width = size.w;
      layout.height = size.h;
      return window.Plotly.newPlot(box, data, layout, { displayModeBar: false, responsive: false, staticPlot: true });
    }).then(function () {
      if (onDrawn) onDrawn(box);
      return window.Plotly.toImage(box, { format: 'png', width: size.w, height: size.h, scale: scale });
    }).then(function (url) {
      cleanup();
      return url;
    }, function (err) {
      cleanup();
      throw err;
    });
  }

  function decodeImage(url) {
    var img = new Image();
    img.src = url;
    return img.decode().then(function () { return img; }, function () { return null; });
  }

  // Inside the viewer, which answers once the document has loaded, the chart's own button hands
  // the export to the viewer and hears how it ended; elsewhere it downloads the picture itself.
  var relay = { on: false, pending: null };
  var OUTCOMES = { saved: true, cancelled: 'cancelled', failed: false };

  function watchViewer() {
    if (LFFrame.framed) LFFrame.post({ type: MSG.exportRelay });
    LFFrame.on(MSG.exportRelay, function () { relay.on = true; });
    LFFrame.on(MSG.exportDone, function (msg) {
      if (!relay.pending || !hasOwn(OUTCOMES, msg.status)) return;
      var settle = relay.pending;
      relay.pending = null;
      settle(OUTCOMES[msg.status]);
    });
  }

  // Starts the download of `blob` as `name`; resolves to true once started.
  function downloadBlob(blob, name) {
    var url = URL.createObjectURL(blob);
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 4000);
    return true;
  }

  // The export of the chart's own button: resolves to true once saved (or, outside the viewer,
  // downloaded), 'cancelled' when the user declined the save dialog, false when it failed.
  function exportFromButton(gd, mod) {
    if (relay.on) {
      if (relay.pending) return Promise.resolve(false);
      return new Promise(function (settle) {
        relay.pending = settle;
        LFFrame.post({ type: MSG.exportAsk });
      });
    }
    return exportPng(gd, mod).then(function (blob) {
      return blob ? downloadBlob(blob, (headingText('h1') || mod) + '.png') : false;
    });
  }

  // ---- ink over the export ------------------------------------------------------------------

  // The viewer's ink: a transparent picture of its stage, which the module's window fills, so the
  // picture's CSS pixels are this window's client coordinates.
  function isInk(ink) {
    return isObject(ink) && typeof ImageBitmap !== 'undefined' && ink.image instanceof ImageBitmap &&
      isNumber(ink.width) && isNumber(ink.height) && ink.width > 0 && ink.height > 0;
  }

  // An axis as a line: its pixel offset and length in the plot and its range in linear units
  // (logarithms on a log axis, milliseconds on a date axis); null when it has none.
  function axisLine(ax) {
    if (!ax || !ax._length || !ax.range) return null;
    var r0 = ax.r2l ? ax.r2l(ax.range[0]) : Number(ax.range[0]);
    var r1 = ax.r2l ? ax.r2l(ax.range[1]) : Number(ax.range[1]);
    if (!isFinite(r0) || !isFinite(r1) || r0 === r1) return null;
    return { off: ax._offset, len: ax._length, r0: r0, r1: r1 };
  }

  function plotLines(el) {
    var fl = el._fullLayout;
    return { x: fl ? axisLine(fl.xaxis) : null, y: fl ? axisLine(fl.yaxis) : null };
  }

  // Layout pixel along an axis → axis value and back; a y axis runs down from its range's end.
  function valueAt(line, px, down) {
    var f = (px - line.off) / line.len;
    return down ? line.r1 - f * (line.r1 - line.r0) : line.r0 + f * (line.r1 - line.r0);
  }

  function pixelOf(line, v, down) {
    var f = down ? (line.r1 - v) / (line.r1 - line.r0) : (v - line.r0) / (line.r1 - line.r0);
    return line.off + f * line.len;
  }

  // The on-screen chart as the ink saw it: its box, zoom, layout size and axes.
  function screenGeometry(gd) {
    var box = gd.getBoundingClientRect();
    return { left: box.left, top: box.top, sc: stageScale(gd), w: gd.offsetWidth, h: gd.offsetHeight, lines: plotLines(gd) };
  }

  // Maps a client coordinate of the ink on one axis to the export canvas: through the axis
  // values where both charts have the axis, so marks stay on the data they mark although the
  // export lays the chart out at another size; else by the chart's box. `area` is the chart
  // image's place on the canvas, `fit` its scale from the export layout.
  function inkAxis(screen, exported, axis, size, area, fit) {
    var down = axis === 'y';
    var start = down ? screen.top : screen.left;
    var from = screen.lines[axis];
    var to = exported[axis];
    var own = down ? screen.h : screen.w;
    var wide = down ? size.h : size.w;
    var origin = down ? area.y : area.x;
    return function (client) {
      var px = (client - start) / screen.sc;
      var out = from && to ? pixelOf(to, valueAt(from, px, down), down) : own ? px * wide / own : px;
      return origin + fit * out;
    };
  }

  function drawInk(ctx, ink, screen, exported, size, area, fit) {
    var mx = inkAxis(screen, exported, 'x', size, area, fit);
    var my = inkAxis(screen, exported, 'y', size, area, fit);
    var x0 = mx(0);
    var y0 = my(0);
    ctx.save();
    ctx.beginPath();
    ctx.rect(area.x, area.y, area.w, area.h);
    ctx.clip();
    ctx.drawImage(ink.image, x0, y0, mx(ink.width) - x0, my(ink.height) - y0);
    ctx.restore();
  }

  // Composes the chart under the page title on a 2500 × 1795 image and resolves to its PNG blob
  // (null on failure). `marks`, the viewer's ink, is drawn over the chart.
  function exportPng(gd, mod, marks) {
    var title, subtitle, bg, ink, size, fit, screen, exported;
    return Promise.resolve().then(function () {
      title = headingText('h1');
      subtitle = headingText('p') || '';
      var layout = gd.layout || {};
      bg = isOpaque(layout.paper_bgcolor) ? layout.paper_bgcolor : window.LF_THEME.bg;
      ink = layout.font && layout.font.color ? layout.font.color : window.LF_THEME.text;
      size = exportSize(layout);
      fit = Math.min(CHART_W / size.w, CHART_H / size.h);
      if (!marks) return renderChart(gd, bg, size, EXPORT_SCALE * fit);
      screen = screenGeometry(gd);
      return renderChart(gd, bg, size, EXPORT_SCALE * fit, function (box) { exported = plotLines(box); });
    }).then(decodeImage).then(function (img) {
      if (!img) return null;
      var canvas = document.createElement('canvas');
      var canvasW = CHART_X + CHART_W + MARGIN;
      var canvasH = CHART_Y + CHART_H + MARGIN;
      canvas.width = canvasW * EXPORT_SCALE;
      canvas.height = canvasH * EXPORT_SCALE;
      var ctx = canvas.getContext('2d');
      ctx.scale(EXPORT_SCALE, EXPORT_SCALE);
      ctx.fillStyle = bg;
      ctx.fillRect(0, 0, canvasW, canvasH);
      ctx.fillStyle = ink;
      ctx.textBaseline = 'alphabetic';
      ctx.font = '500 19px ' + EXPORT_FONT;
      ctx.fillText(title === null ? mod : title, 20, 34);
      if (subtitle) {
        ctx.globalAlpha = 0.78;
        ctx.font = '400 13px ' + EXPORT_FONT;
        ctx.fillText(subtitle, 20, 57);
        ctx.globalAlpha = 1;
      }
      var w = size.w * fit;
      var h = size.h * fit;
      ctx.drawImage(img, CHART_X + (CHART_W - w) / 2, CHART_Y + (CHART_H - h) / 2, w, h);
      if (marks) drawInk(ctx, marks, screen, exported, size, { x: CHART_X + (CHART_W - w) / 2, y: CHART_Y + (CHART_H - h) / 2, w: w, h: h }, fit);
      return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/png'); });
    }).catch(function () {
      return null;
    });
  }

  // Answers export requests of the parent window (the viewer), one at a time, with exactly one
  // result message each, the PNG's bytes transferred, not copied; anything else is ignored
  // without a reply. A request whose `ink` member is present but not a picture of the stage fails.
  function registerResponder(gd, mod) {
    gd._lfExporting = false;
    LFFrame.on(MSG.exportPng, function (msg) {
      if (gd._lfExporting) return;
      gd._lfExporting = true;
      var marks = hasOwn(msg, 'ink') ? msg.ink : null;
      var made = marks && !isInk(marks) ? Promise.resolve(null) : exportPng(gd, mod, marks);
      made.then(function (blob) {
        return blob ? blob.arrayBuffer() : null;
      }).catch(function () {
        return null;
      }).then(function (png) {
        var ok = png instanceof ArrayBuffer && png.byteLength > 0;
        try {
          LFFrame.post({ type: MSG.exportPngResult, module: mod, ok: ok, png: ok ? png : null }, ok ? [png] : []);
        } finally {
          gd._lfExporting = false;
        }
      });
    });
  }

  // ---- the content box ---------------------------------------------------------------------

  // The viewer keeps its ink relative to the chart's axes: their box in client coordinates, sent
  // again after every redraw (a resize, full screen, a zoom of the stage).
  function plotBox(gd) {
    var fl = gd._fullLayout;
    var s = fl && fl._size;
    if (!s || !(s.w > 0) || !(s.h > 0)) return null;
    var box = gd.getBoundingClientRect();
    var sc = stageScale(gd);
    return { x: box.left + s.l * sc, y: box.top + s.t * sc, width: s.w * sc, height: s.h * sc };
  }

  function followAxes(gd) {
    LFFrame.contentBox(function () { return plotBox(gd); });
    gd.on('plotly_afterplot', LFFrame.contentBoxChanged);
  }

  // ---- entry --------------------------------------------------------------------------------

  function enable(gd, mod) {
    try {
      if (!gd || gd._lfLabels) return;
      gd._lfLabels = true;
      var exportMode = document.documentElement.classList.contains('export');
      if (!exportMode) {
        registerResponder(gd, mod);
        followAxes(gd);
      }
      var items = collectItems(gd);
      if (!items.length) return;
      whenStored(function () { restore(gd, mod, items); });
      gd._lfLabelsItems = items;
      if (exportMode) return;
      // A press on a label drags it: its pointerdown is cancelled, so the chart never sees the
      // mouse press. Any other drag does what the chart's own drag mode says (box zoom by default).
      attachDragging(gd, mod, items);
      addControls(gd, mod, items);
    } catch (e) {
      // Enhancement only: the chart stays as drawn.
    }
  }

  // Asks at once, so that the answer is in before the button can be pressed.
  watchViewer();
  window.LFLabels = { enable: enable };
})();
