// The module document's side of the messages with the viewer around its frame. The build puts
// this script inline at the top of every module document, called with the message names of
// frame-protocol.mjs, so it listens before any of the document's own scripts run and keeps what
// the viewer told until the document asks. Only objects from the parent window, and from the
// parent's origin, are read; a message of another type or with members that do not fit is
// ignored. The document hands the viewer its keys and pointer moves, which never reach the top
// document by themselves.
(function (MSG) {
  'use strict';

  var framed = window.parent !== window;
  // The engine's record of the parent's origin (the referrer where it keeps none); a document
  // shown by itself is its own parent.
  var parentOrigin = (function () {
    if (!framed) return window.location.origin;
    var ancestors = window.location.ancestorOrigins;
    if (ancestors && ancestors.length > 0) return ancestors[0];
    try {
      return new URL(document.referrer).origin;
    } catch (err) {
      return null;
    }
  })();

  var told = {};
  var followers = {};

  function fromViewer(ev) {
    return ev.source === window.parent && parentOrigin !== null && ev.origin === parentOrigin &&
      ev.data !== null && typeof ev.data === 'object';
  }

  function toViewer(message, transfer) {
    if (parentOrigin !== null) window.parent.postMessage(message, parentOrigin, transfer || []);
  }

  function tell(type, value) {
    told[type] = value;
    (followers[type] || []).forEach(function (follow) { follow(value); });
  }

  function follow(type, fn) {
    (followers[type] = followers[type] || []).push(fn);
    if (Object.prototype.hasOwnProperty.call(told, type)) fn(told[type]);
  }

  // The keys each listener of the viewer takes, by the listener's name.
  var taken = {};

  function isTaken(ev) {
    if (ev.altKey) return false;
    var name = (ev.ctrlKey || ev.metaKey ? 'Ctrl+' : '') + ev.key;
    return Object.keys(taken).some(function (by) { return taken[by].indexOf(name) >= 0; });
  }

  var TEXT_INPUTS = ['', 'text', 'search', 'email', 'number', 'password', 'tel', 'url'];

  function describe(el) {
    if (!el || typeof el.tagName !== 'string') return null;
    return { tagName: el.tagName, type: el.getAttribute('type'), editable: el.isContentEditable === true };
  }

  function isTextField(el) {
    if (!el) return false;
    if (el.tagName === 'INPUT') return TEXT_INPUTS.indexOf((el.getAttribute('type') || '').toLowerCase()) >= 0;
    return el.tagName === 'TEXTAREA' || el.isContentEditable === true;
  }

  // Whether the document shows a full screen or its full-window layout, which Escape leaves.
  function holdsEscapeNow() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement || document.querySelector('.fixed'));
  }

  // Captured before the document's own handlers; told once they ran, so that the viewer knows
  // whether one of them cancelled the key.
  window.addEventListener('keydown', function (ev) {
    var field = ev.target && ev.target.nodeType === 1 ? ev.target : document.activeElement;
    var take = isTaken(ev) && (ev.key === 'F5' || !isTextField(field));
    if (take) {
      ev.preventDefault();
      ev.stopPropagation();
    }
    var held = ev.key === 'Escape' && holdsEscapeNow();
    var key = {
      type: MSG.frameKey, key: ev.key, code: ev.code, ctrlKey: ev.ctrlKey, shiftKey: ev.shiftKey,
      altKey: ev.altKey, metaKey: ev.metaKey, repeat: ev.repeat, target: describe(field),
    };
    setTimeout(function () {
      key.holdsEscape = held || (!take && ev.key === 'Escape' && ev.defaultPrevented);
      toViewer(key);
    });
  }, true);

  var lastPointer = -Infinity;
  window.addEventListener('pointermove', function () {
    var now = Date.now();
    if (now - lastPointer < 100) return;
    lastPointer = now;
    toViewer({ type: MSG.framePointer });
  }, true);

  window.addEventListener('message', function (ev) {
    if (!fromViewer(ev)) return;
    var type = ev.data.type;
    var known = type === MSG.stageFullscreen || type === MSG.frameShown || type === MSG.presenting;
    if (known && typeof ev.data.on === 'boolean') tell(type, ev.data.on);
    if (type === MSG.followPointer && typeof ev.data.on === 'boolean') followPointer(ev.data.on);
    // The viewer asks for the content box with a message without one: it is sent again.
    if (type === MSG.contentBox && !('x' in ev.data)) {
      sentBox = null;
      boxMayHaveMoved();
    }
    var keys = ev.data.keys;
    if (type === MSG.keysTaken && typeof ev.data.by === 'string' && Array.isArray(keys) &&
        keys.every(function (k) { return typeof k === 'string'; })) {
      if (keys.length > 0) taken[ev.data.by] = keys.slice();
      else delete taken[ev.data.by];
    }
    if (type === MSG.picture) answerPicture();
  });
  toViewer({ type: MSG.keysTaken });

  // ---- the content box: where the module lays out what the viewer's ink marks ----

  // The module's own measure (a chart's axes), else the element #stage, else the whole window.
  var measureBox = null;
  var sentBox = null;
  var boxPending = false;

  function usable(box) {
    return box !== null && typeof box === 'object' && [box.x, box.y, box.width, box.height].every(isFinite) &&
      box.width > 0 && box.height > 0;
  }

  function currentBox() {
    var box = null;
    try {
      box = measureBox ? measureBox() : null;
    } catch (err) {
      box = null;
    }
    if (usable(box)) return box;
    var stage = document.getElementById('stage');
    var r = stage ? stage.getBoundingClientRect() : null;
    if (r && r.width > 0 && r.height > 0) return { x: r.left, y: r.top, width: r.width, height: r.height };
    return { x: 0, y: 0, width: window.innerWidth, height: window.innerHeight };
  }

  function sendBox() {
    boxPending = false;
    var b = currentBox();
    var box = { x: b.x, y: b.y, width: b.width, height: b.height };
    if (sentBox && sentBox.x === box.x && sentBox.y === box.y && sentBox.width === box.width && sentBox.height === box.height) return;
    sentBox = box;
    toViewer({ type: MSG.contentBox, x: box.x, y: box.y, width: box.width, height: box.height });
  }

  // Measures once after the task that called it, however often it did; a microtask, not an
  // animation frame, so the document's own frame loop stays the only one.
  function boxMayHaveMoved() {
    if (boxPending) return;
    boxPending = true;
    queueMicrotask(sendBox);
  }

  // Watches what moves the box: the window's size, full screen, the size of the page and of
  // #stage, and the classes and styles (a full-screen layout, a zoom) of #stage and its ancestors.
  function watchBox() {
    window.addEventListener('resize', boxMayHaveMoved);
    document.addEventListener('fullscreenchange', boxMayHaveMoved);
    document.addEventListener('webkitfullscreenchange', boxMayHaveMoved);
    var stage = document.getElementById('stage');
    if (typeof ResizeObserver !== 'undefined') {
      var sizes = new ResizeObserver(boxMayHaveMoved);
      sizes.observe(document.documentElement);
      if (stage) sizes.observe(stage);
    }
    if (typeof MutationObserver !== 'undefined') {
      var looks = new MutationObserver(boxMayHaveMoved);
      for (var el = stage || document.body; el; el = el.parentElement) looks.observe(el, { attributes: true, attributeFilter: ['class', 'style'] });
    }
    boxMayHaveMoved();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watchBox);
  else watchBox();

  // The class the documents' styles key their presenting layout on (larger texts, no editing controls).
  follow(MSG.presenting, function (on) {
    document.documentElement.classList.toggle('lf-presenting', on);
  });

  function presented() {
    return told[MSG.presenting] === true;
  }

  // While the viewer follows the pointer (its zoom), every move and wheel turn is reported to it;
  // the wheel sets the zoom then, so the document's own handlers never see it.
  function reportMove(ev) {
    toViewer({ type: MSG.pointerAt, x: ev.clientX, y: ev.clientY });
  }
  function reportWheel(ev) {
    ev.preventDefault();
    ev.stopImmediatePropagation();
    var lines = ev.deltaMode === 1 ? 16 : ev.deltaMode === 2 ? window.innerHeight : 1;
    toViewer({ type: MSG.pointerWheel, deltaY: ev.deltaY * lines });
  }
  var followingPointer = false;
  function followPointer(on) {
    if (on === followingPointer) return;
    followingPointer = on;
    var change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'pointermove', reportMove, true);
    change.call(window, 'wheel', reportWheel, { capture: true, passive: false });
  }

  // ---- the module's picture (the lesson's slides and handout) -------------------------------
  // A document that draws its own picture says so with LFFrame.pictureSource; any other gives
  // its largest svg or canvas element as it is laid out.
  var pictureSource = null;

  // The document's drawings: its svg and canvas elements (not those inside an svg) of at least a
  // tenth of the largest one's area, in document order, so layers drawn over a map come along.
  function drawings() {
    var found = [];
    document.querySelectorAll('svg, canvas').forEach(function (el) {
      if (el.parentElement && el.parentElement.closest('svg')) return;
      var r = el.getBoundingClientRect();
      if (r.width * r.height > 0) found.push({ el: el, area: r.width * r.height });
    });
    var largest = Math.max.apply(null, found.map(function (d) { return d.area; }).concat(0));
    return found.filter(function (d) { return d.area * 10 >= largest; }).map(function (d) { return d.el; });
  }

  // What an svg element's look depends on, copied from the document's computed style: a copy
  // drawn as an image has none of the document's style sheets, variables or inherited values.
  var PAINT = ['fill', 'fill-opacity', 'fill-rule', 'stroke', 'stroke-width', 'stroke-opacity', 'stroke-dasharray',
    'stroke-linecap', 'stroke-linejoin', 'paint-order', 'opacity', 'display', 'visibility', 'font-family', 'font-size',
    'font-weight', 'font-style', 'text-anchor', 'dominant-baseline', 'letter-spacing', 'transform', 'transform-origin',
    'transform-box', 'color', 'stop-color', 'stop-opacity', 'marker-start', 'marker-mid', 'marker-end'];

  function copyStyles(from, to) {
    var style = getComputedStyle(from);
    to.setAttribute('style', PAINT.map(function (p) { return p + ':' + style.getPropertyValue(p); }).join(';'));
    for (var i = 0; i < from.children.length; i++) copyStyles(from.children[i], to.children[i]);
  }

  // An svg element as an image: a copy at its laid-out size, styled as it is on the page.
  function svgImage(svg, rect) {
    var copy = svg.cloneNode(true);
    copyStyles(svg, copy);
    copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    copy.setAttribute('width', String(rect.width));
    copy.setAttribute('height', String(rect.height));
    var url = URL.createObjectURL(new Blob([new XMLSerializer().serializeToString(copy)], { type: 'image/svg+xml' }));
    return new Promise(function (resolve, reject) {
      var image = new Image();
      image.onload = function () { resolve(image); };
      image.onerror = reject;
      image.src = url;
    }).finally(function () { URL.revokeObjectURL(url); });
  }

  function background() {
    var colours = [document.body, document.documentElement].map(function (el) { return el ? getComputedStyle(el).backgroundColor : ''; });
    var opaque = colours.filter(function (c) { return c && c !== 'transparent' && !/rgba\(.*,\s*0\)$/.test(c); });
    return opaque[0] || '#ffffff';
  }

  // The picture of the frame's window on its background, as a PNG blob.
  function takePicture(source) {
    var els = source ? [source()] : drawings();
    var canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(window.innerWidth));
    canvas.height = Math.max(1, Math.round(window.innerHeight));
    var ctx = canvas.getContext('2d');
    ctx.fillStyle = background();
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (!els.length || !els[0]) return Promise.reject(new Error('nothing drawn'));
    var rects = els.map(function (el) { return el.getBoundingClientRect(); });
    // A canvas is read in the same task as it was drawn: a WebGL buffer is cleared once shown.
    var images = els.map(function (el, i) {
      if (el.tagName.toLowerCase() !== 'canvas') return svgImage(el, rects[i]);
      var copy = document.createElement('canvas');
      copy.width = el.width;
      copy.height = el.height;
      copy.getContext('2d').drawImage(el, 0, 0);
      return Promise.resolve(copy);
    });
    return Promise.all(images).then(function (drawn) {
      drawn.forEach(function (image, i) { ctx.drawImage(image, rects[i].left, rects[i].top, rects[i].width, rects[i].height); });
      return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/png'); });
    });
  }

  // One picture at a time: a request that comes while one is being made gets no answer of its own.
  var picturing = false;

  function answerPicture() {
    if (picturing) return;
    picturing = true;
    var reply = function (png) {
      picturing = false;
      toViewer({ type: MSG.pictureResult, ok: !!png, png: png || null }, png ? [png] : []);
    };
    var loaded = new Promise(function (resolve) {
      if (document.readyState === 'complete') resolve();
      else window.addEventListener('load', function () { resolve(); }, { once: true });
    });
    loaded
      .then(function () { return Promise.all([pictureSource, document.fonts ? document.fonts.ready : null]); })
      .then(function (ready) {
        // After the next frame, so what the document drew on loading has been laid out.
        return new Promise(function (resolve) { requestAnimationFrame(function () { resolve(takePicture(ready[0])); }); });
      })
      .then(function (blob) { return blob ? blob.arrayBuffer() : null; })
      .then(reply, function () { reply(null); });
  }

  // True while the viewer holds its stage in full screen and the document shows its own
  // full-screen layout for it.
  var holding = false;

  window.LFFrame = Object.freeze({
    messages: MSG,

    // Shows the document's full-screen layout while the viewer's stage is full screen or the frame
    // is presented: `layout.shown()` says whether that layout is up, `layout.show(on)` puts it up
    // or down.
    followStageFullscreen: function (layout) {
      var sync = function () {
        var on = told[MSG.stageFullscreen] === true || presented();
        if (on === layout.shown()) return;
        holding = on;
        layout.show(on);
      };
      follow(MSG.stageFullscreen, sync);
      follow(MSG.presenting, sync);
    },

    // Whether the frame is part of a presentation.
    presented: presented,

    // Whether the layout is up because the viewer's stage is full screen.
    holdsStage: function () {
      return holding;
    },

    // The document left its full-screen layout by itself (its button, Escape): the viewer's
    // stage leaves full screen with it.
    leaveStageFullscreen: function () {
      if (!holding) return;
      holding = false;
      toViewer({ type: MSG.stageFullscreen, on: false });
    },

    // A page's own full-screen button over `box`: real full screen of `target` (by default
    // `box`) where the frame allows it, else `box` gets the class "fixed" and covers the window;
    // the viewer's stage full screen shows that layout too, and leaving it (the button, Escape)
    // hands the stage's full screen back. The button's first text reads 全屏 or 退出全屏; it is
    // hidden while the frame is presented.
    fullscreenButton: function (parts) {
      var box = parts.box;
      var target = parts.target || box;
      var button = parts.button;
      var fixed = function () { return box.classList.contains('fixed'); };
      var fsOn = function () { return !!(document.fullscreenElement || document.webkitFullscreenElement); };
      var label = function () { button.firstChild.nodeValue = fsOn() || fixed() ? '退出全屏' : '全屏'; };
      var useFallback = function () {
        box.classList.add('fixed');
        label();
      };
      var leaveFallback = function () {
        box.classList.remove('fixed');
        window.LFFrame.leaveStageFullscreen();
        label();
      };
      window.LFFrame.followStageFullscreen({ shown: fixed, show: function (on) { if (on) useFallback(); else leaveFallback(); } });
      // A presentation holds the layout: the button has nothing to do there.
      follow(MSG.presenting, function (on) { button.style.display = on ? 'none' : ''; });
      button.addEventListener('click', function () {
        if (fixed()) {
          leaveFallback();
        } else if (fsOn()) {
          (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        } else {
          var request = target.requestFullscreen || target.webkitRequestFullscreen;
          try {
            var pending = request ? request.call(target) : null;
            if (!request) useFallback();
            else if (pending && pending.then) pending.then(label, useFallback);
          } catch (err) {
            useFallback();
          }
        }
        label();
      });
      document.addEventListener('fullscreenchange', label);
      document.addEventListener('webkitfullscreenchange', label);
      document.addEventListener('webkitfullscreenerror', useFallback);
      document.addEventListener('keydown', function (ev) {
        if (ev.key === 'Escape' && fixed()) leaveFallback();
      });
    },

    // Calls `fn(on)` whenever the viewer tells whether anyone sees the frame (at once with what
    // it told before).
    onShown: function (fn) {
      follow(MSG.frameShown, fn);
    },

    // The document draws its own picture: `source` is a promise of a function that draws the
    // picture now and returns the canvas it is on (or of null, for the largest drawing); a
    // picture asked for meanwhile waits for it.
    pictureSource: function (source) {
      pictureSource = Promise.resolve(source).catch(function () { return null; });
    },

    // Whether the document is in a frame (of the viewer).
    framed: framed,

    // Sends `message` (its `type` one of MSG's) to the parent window, `transfer` moved with it;
    // only a parent of the origin the engine names receives it.
    post: toViewer,

    // The module measures its content box with `measure()` (a box in client coordinates, or
    // null for the default); it calls contentBoxChanged() when that box may have moved.
    contentBox: function (measure) {
      measureBox = measure;
      boxMayHaveMoved();
    },

    contentBoxChanged: boxMayHaveMoved,

    // Calls `fn(data)` for each message of `type` from the viewer.
    on: function (type, fn) {
      window.addEventListener('message', function (ev) {
        if (fromViewer(ev) && ev.data.type === type) fn(ev.data);
      });
    },
  });
});
