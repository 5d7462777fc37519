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
    if (type === MSG.followPointer && typeof ev.data.on === 'boolean') followPointer(ev.data.on);
  });

  // While the viewer follows the pointer (its zoom), every move and wheel turn is reported to it;
  // the wheel sets the zoom then, so the document's own handlers never see it.
  function reportMove(ev) {
    window.parent.postMessage({ type: MSG.pointerAt, x: ev.clientX, y: ev.clientY }, '*');
  }
  function reportWheel(ev) {
    ev.preventDefault();
    ev.stopImmediatePropagation();
    var lines = ev.deltaMode === 1 ? 16 : ev.deltaMode === 2 ? window.innerHeight : 1;
    window.parent.postMessage({ type: MSG.pointerWheel, deltaY: ev.deltaY * lines }, '*');
  }
  var followingPointer = false;
  function followPointer(on) {
    if (on === followingPointer) return;
    followingPointer = on;
    var change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'pointermove', reportMove, true);
    change.call(window, 'wheel', reportWheel, { capture: true, passive: false });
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
