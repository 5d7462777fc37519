// The module document's side of the messages with the viewer around its frame. The build puts
// this script inline at the top of every module document, called with the message names of
// frame-protocol.mjs, so it listens before any of the document's own scripts run and keeps what
// the viewer told until the document asks. Only objects from the parent window are read; a
// message of another type or with members that do not fit is ignored.
(function (MSG) {
  'use strict';

  var told = {};
  var followers = {};

  function fromViewer(ev) {
    return ev.source === window.parent && ev.data !== null && typeof ev.data === 'object';
  }

  function tell(type, value) {
    told[type] = value;
    (followers[type] || []).forEach(function (follow) { follow(value); });
  }

  function follow(type, fn) {
    (followers[type] = followers[type] || []).push(fn);
    if (Object.prototype.hasOwnProperty.call(told, type)) fn(told[type]);
  }

  window.addEventListener('message', function (ev) {
    if (!fromViewer(ev)) return;
    var type = ev.data.type;
    if ((type === MSG.stageFullscreen || type === MSG.frameShown) && typeof ev.data.on === 'boolean') tell(type, ev.data.on);
    if (type === MSG.picture) answerPicture();
  });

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
      window.parent.postMessage({ type: MSG.pictureResult, ok: !!png, png: png || null }, '*', png ? [png] : []);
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

    // Shows the document's full-screen layout while the viewer's stage is full screen:
    // `layout.shown()` says whether that layout is up, `layout.show(on)` puts it up or down.
    followStageFullscreen: function (layout) {
      follow(MSG.stageFullscreen, function (on) {
        if (on === layout.shown()) return;
        holding = on;
        layout.show(on);
      });
    },

    // Whether the layout is up because the viewer's stage is full screen.
    holdsStage: function () {
      return holding;
    },

    // The document left its full-screen layout by itself (its button, Escape): the viewer's
    // stage leaves full screen with it.
    leaveStageFullscreen: function () {
      if (!holding) return;
      holding = false;
      window.parent.postMessage({ type: MSG.stageFullscreen, on: false }, '*');
    },

    // A page's own full-screen button over `box`: real full screen of `target` (by default
    // `box`) where the frame allows it, else `box` gets the class "fixed" and covers the window;
    // the viewer's stage full screen shows that layout too, and leaving it (the button, Escape)
    // hands the stage's full screen back. The button's first text reads 全屏 or 退出全屏.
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
    framed: window.parent !== window,

    // Sends `message` (its `type` one of MSG's) to the parent window, `transfer` moved with it.
    post: function (message, transfer) {
      window.parent.postMessage(message, '*', transfer || []);
    },

    // Calls `fn(data)` for each message of `type` from the viewer.
    on: function (type, fn) {
      window.addEventListener('message', function (ev) {
        if (fromViewer(ev) && ev.data.type === type) fn(ev.data);
      });
    },
  });
});
