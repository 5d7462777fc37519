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
    if ((type === MSG.stageFullscreen || type === MSG.frameShown) && typeof ev.data.on === 'boolean') tell(type, ev.data.on);
    var keys = ev.data.keys;
    if (type === MSG.keysTaken && typeof ev.data.by === 'string' && Array.isArray(keys) &&
        keys.every(function (k) { return typeof k === 'string'; })) {
      if (keys.length > 0) taken[ev.data.by] = keys.slice();
      else delete taken[ev.data.by];
    }
  });
  toViewer({ type: MSG.keysTaken });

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
      toViewer({ type: MSG.stageFullscreen, on: false });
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

    // Whether the document is in a frame (of the viewer).
    framed: framed,

    // Sends `message` (its `type` one of MSG's) to the parent window, `transfer` moved with it;
    // only a parent of the origin the engine names receives it.
    post: toViewer,

    // Calls `fn(data)` for each message of `type` from the viewer.
    on: function (type, fn) {
      window.addEventListener('message', function (ev) {
        if (fromViewer(ev) && ev.data.type === type) fn(ev.data);
      });
    },
  });
});
