// Soda-pop theme of the figure modules: publishes the token record as LF_THEME and declares the
// --lf-* custom properties on :root, so page style sheets refer to the palette by variable only.
(function () {
  'use strict';

  var theme = {
    name: 'soda-pop',
    bg: '#FFFFFF',
    panel: '#FFFFFF',
    grid: '#EBE7DF',
    axis: '#9A938A',
    text: '#2B2620',
    dim: '#6B6459',
    accent: '#FF6B35',
    accentSoft: 'rgba(255,107,53,.12)',
    warn: '#E11D48',
    ok: '#10B981',
    font: 'system-ui,-apple-system,"PingFang SC","Hiragino Sans GB","Microsoft YaHei","Noto Sans CJK SC",sans-serif',
    series: ['#EC4899', '#F97316', '#F59E0B', '#84CC16', '#10B981', '#06B6D4', '#6366F1', '#A855F7'],
    seriesText: ['#DB2777', '#EA580C', '#D97706', '#65A30D', '#047857', '#0891B2', '#4F46E5', '#9333EA'],
    seriesDeep: ['#4A0E24', '#5F2308', '#5C3A08', '#2A4A10', '#053D2E', '#0B3D4D', '#1E1B6B', '#3D1160']
  };

  // Custom property → token field, in declaration order.
  var properties = [
    ['--lf-bg', 'bg'],
    ['--lf-panel', 'panel'],
    ['--lf-grid', 'grid'],
    ['--lf-axis', 'axis'],
    ['--lf-text', 'text'],
    ['--lf-dim', 'dim'],
    ['--lf-accent', 'accent'],
    ['--lf-accent-soft', 'accentSoft'],
    ['--lf-warn', 'warn'],
    ['--lf-ok', 'ok']
  ];

  var rule = ':root{' + properties.map(function (p) { return p[0] + ':' + theme[p[1]]; }).join(';') + '}';
  var style = document.createElement('style');
  style.textContent = rule;
  document.head.appendChild(style);

  window.LF_THEME = theme;
})();
