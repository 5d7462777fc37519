// Page behaviour shared by every figure: export mode, drawing with label dragging, full screen.
if (EXPORT) document.documentElement.classList.add('export');

const chartEl = document.getElementById('chart');
const stageEl = document.getElementById('stage');
const mainrowEl = document.getElementById('mainrow');
const fsButton = document.getElementById('bFs');
const headEl = document.querySelector('.pagehead');

// Plotly and the Fullscreen API answer with promises whose failures are expected and harmless.
function settle(p) {
  if (p && typeof p.catch === 'function') p.catch(function () {});
}

// Draws `fig` ({ data, layout, config?, beforePlot?, afterPlot? }) over the house layout
// defaults, runs its afterPlot step (for calibration against the drawn axes), then enables label
// dragging. beforePlot may fit the layout to the chart element's size first (the width and
// height the library lays out in), so that afterPlot finds nothing left to change.
function drawFigure(fig) {
  const layout = Object.assign({ paper_bgcolor: FIG_BG, plot_bgcolor: FIG_PANEL, font: FONT, showlegend: false }, fig.layout);
  if (fig.beforePlot) {
    const style = getComputedStyle(chartEl);
    fig.beforePlot(layout, { width: parseFloat(style.width), height: parseFloat(style.height) });
  }
  // The logo and the share button would link to or upload to a web service: the figures stay offline.
  // The mode bar shows only while the pointer is over the chart, so it never hides labels or
  // data on a still picture. The camera button is left out: 导出PNG saves the chart with its
  // title, the viewer's 导出图片 too. The library's own texts are its Simplified Chinese ones.
  const config = Object.assign({
    responsive: !FIT_STAGE, displayModeBar: EXPORT ? false : 'hover', displaylogo: false, showSendToCloud: false,
    modeBarButtonsToRemove: ['toImage'], locale: 'zh-CN'
  }, fig.config);
  return Plotly.newPlot(chartEl, fig.data, layout, config)
    .then(function () { return fig.afterPlot ? fig.afterPlot(chartEl) : undefined; })
    .then(function () {
      LFLabels.enable(chartEl, FIGURE_ID);
      if (FIT_STAGE) mapPointerThroughZoom(chartEl);
      // The code's sizes are read once everything is drawn; full screen may already be on.
      if (EXPORT) return undefined;
      textRefit = followTextScale(chartEl, function () { return fsOn() || inOverlay(); });
      if (!FIT_STAGE) return textRefit();
      fsRefit();
      return undefined;
    });
}

// The library maps the pointer through the CSS transforms around the chart, not through the zoom
// of a fixed-pixel stage, so a box zoom or a pan would land off the pointer by that zoom: its
// inverse transform is divided by the zoom too, at every drag start and whenever the zoom
// changes (the library reads part of it before it recomputes). The library keeps the replaced
// function across relayouts.
function mapPointerThroughZoom(gd) {
  const own = gd._fullLayout._calcInverseTransform;
  gd._fullLayout._calcInverseTransform = function (g) {
    const fl = g._fullLayout;
    fl._lastBBox = null; // computed afresh: the zoom is applied once to the library's own result
    own(g);
    const zoom = Number(stageEl.style.zoom) || 1;
    if (zoom === 1) return;
    fl._invScaleX /= zoom;
    fl._invScaleY /= zoom;
    fl._invTransform = fl._invTransform.map((row, i) => (i < 3 ? row.map((v) => v / zoom) : row));
  };
  gd._fullLayout._calcInverseTransform(gd);
}

// Set once the chart is drawn: scales its texts to the current full-screen state.
let textRefit = null;

function fsOn() {
  return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
}

function inOverlay() {
  return mainrowEl.classList.contains('fixed');
}

function fsLabel() {
  fsButton.textContent = fsOn() || inOverlay() ? '退出全屏' : '全屏';
}

// A responsive chart re-lays out at the new size with texts to match; a fixed-pixel figure zooms
// its stage instead: to fill full screen, and on the page only down, so that a small window
// shows the whole chart without scrolling.
function fsRefit() {
  const refitTexts = function () { return textRefit ? textRefit() : undefined; };
  if (!FIT_STAGE) {
    settle(Promise.resolve(Plotly.Plots.resize(chartEl)).then(refitTexts));
    return;
  }
  if (fsOn() || inOverlay()) LFFullscreen.fitStage(stageEl, true, fullFit());
  else if (EXPORT || LFFullscreen.fitStage(stageEl, true, pageFit()) === 1) LFFullscreen.fitStage(stageEl, false);
  if (chartEl._fullLayout) chartEl._fullLayout._calcInverseTransform(chartEl);
  settle(Promise.resolve(refitTexts()));
}

// The full-screen fit, below the heading where a presentation shows it.
function fullFit() {
  if (!LFFrame.presented()) return FIT_STAGE;
  return Object.assign({}, FIT_STAGE, { reserveY: (FIT_STAGE.reserveY || 0) + headEl.offsetHeight });
}

// The fit on the page: what the heading above and the page's margin below leave, never enlarged.
function pageFit() {
  return Object.assign({}, FIT_STAGE, { reserveY: mainrowEl.offsetTop, maxScale: 1 });
}

function setOverlay(on) {
  mainrowEl.classList.toggle('fixed', on);
  if (!on) LFFrame.leaveStageFullscreen();
  fsLabel();
  fsRefit();
}

// While the viewer around the frame holds its stage in full screen, the page shows its overlay;
// leaving the overlay (button, Escape) hands the viewer's full screen back.
LFFrame.followStageFullscreen({ shown: inOverlay, show: setOverlay });

// Full screen of #mainrow where the frame allows it, else the fixed overlay that looks the same.
fsButton.addEventListener('click', function () {
  if (inOverlay()) {
    setOverlay(false);
    return;
  }
  if (fsOn()) {
    settle((document.exitFullscreen || document.webkitExitFullscreen).call(document));
    return;
  }
  const request = mainrowEl.requestFullscreen || mainrowEl.webkitRequestFullscreen;
  if (!request) {
    setOverlay(true);
    return;
  }
  let pending;
  try {
    pending = request.call(mainrowEl);
  } catch (e) {
    setOverlay(true);
    return;
  }
  Promise.resolve(pending).then(function () {
    fsLabel();
    fsRefit();
  }, function () {
    setOverlay(true);
  });
});

function onViewportChange() {
  fsLabel();
  fsRefit();
}
document.addEventListener('fullscreenchange', onViewportChange);
document.addEventListener('webkitfullscreenchange', onViewportChange);
window.addEventListener('resize', onViewportChange);
document.addEventListener('keydown', function (ev) {
  if (ev.key === 'Escape' && inOverlay()) setOverlay(false);
});
