// Full-screen scaling of fixed-pixel stages: LFFullscreen.fitStage zooms a stage element uniformly
// (CSS zoom, which takes part in layout, so vector content stays sharp and nothing is clipped)
// until it fills the viewport, and removes the zoom again when full screen ends. The scale in force
// is also the stage's custom property --lffs, so that its styles can keep a text's size on the
// screen where the stage shrinks.
(function () {
  'use strict';

  var DEFAULTS = { padX: 24, reserveY: 0, maxScale: 5 };

  // Takes an option when it is given (an explicit 0 counts), else its default.
  function option(opt, name) {
    var v = opt ? opt[name] : undefined;
    return v === null || v === undefined ? DEFAULTS[name] : v;
  }

  // Scales `el` to fill the viewport while `enabled`, else clears its zoom; returns the scale in force.
  function fitStage(el, enabled, opt) {
    if (!el) return 1;
    if (!enabled) {
      el.style.zoom = '';
      el.style.removeProperty('--lffs');
      el.removeAttribute('data-lffs');
      return 1;
    }
    var padX = option(opt, 'padX');
    var reserveY = option(opt, 'reserveY');
    var maxScale = option(opt, 'maxScale');
    // Layout size: unaffected by the zoom the element itself carries, so repeated calls agree.
    var w = el.offsetWidth;
    var h = el.offsetHeight;
    if (!w || !h) return 1;
    var s = Math.min((window.innerWidth - 2 * padX) / w, (window.innerHeight - reserveY - padX) / h, maxScale);
    if (!(s > 0)) s = 1;
    el.style.zoom = String(s);
    el.style.setProperty('--lffs', String(s));
    el.setAttribute('data-lffs', s.toFixed(4));
    return s;
  }

  window.LFFullscreen = { fitStage: fitStage };
})();
