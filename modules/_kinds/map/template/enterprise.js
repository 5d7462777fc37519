// Enterprise map on top of the shared engine: site dots coloured by category
// that keep their on-screen size while zooming, region labels above them, a
// legend filter, region summaries and a detail panel anchored at the clicked site.
/* global GEO, CATS, REGIONS, REGF, ENTS, STATS, svg, stage, wrap, legend, k, W, EXPORT, el, esc, setText, buildViewport,
   layer, bindView, panBy, showTip, hideTip */

const KMAX = 12;
const panel = document.getElementById('panel');
const entEls = [];
const labelEls = [];
const BY_NAME = new Map();
let catSel = -1;

let dotK = 1;

// Radius and stroke divided by the zoom: a dot keeps its on-screen size, so sites at one
// address move apart as the map grows under them.
function viewChanged() {
  if (k === dotK) return;
  dotK = k;
  const r = (4 / k).toFixed(2);
  const sw = (1.1 / k).toFixed(2);
  for (const c of entEls) {
    c.setAttribute('r', r);
    c.setAttribute('stroke-width', sw);
  }
  keepLabelsInside();
}

// A region label keeps its on-screen size, so on a small map a long name near the border can
// be wider than the land left of or right of its anchor: it moves inwards until it fits.
function keepLabelsInside() {
  const x0 = GEO.vb[0] + 2;
  const x1 = GEO.vb[0] + W - 2;
  for (const [t, lx] of labelEls) {
    t.setAttribute('x', lx);
    const b = t.getBBox();
    if (!b.width) continue;
    t.setAttribute('x', lx + Math.max(0, x0 - b.x) - Math.max(0, b.x + b.width - x1));
  }
}

function layoutChanged() {
  keepLabelsInside();
}

function escapePressed() {
  const open = panel.style.display === 'block';
  closePanel();
  return open;
}

function selectCat(ci) {
  catSel = catSel === ci ? -1 : ci;
  [...legend.children].forEach((key, i) => key.classList.toggle('on', i === catSel));
  entEls.forEach((c, i) => c.classList.toggle('dim', catSel !== -1 && ENTS[i][3] !== catSel));
}

/** Site count and per-category counts for every outline. */
function regionSummaries() {
  const sums = GEO.pref.map(() => ({ n: 0, cats: CATS.map(() => 0) }));
  for (const e of ENTS) {
    const pi = REGF[e[4]];
    if (pi === undefined || pi < 0) continue;
    sums[pi].n += 1;
    sums[pi].cats[e[3]] += 1;
  }
  return sums;
}

function readout(target) {
  const dot = target.closest && target.closest('.hit');
  if (dot && dot.dataset.ei !== undefined) {
    const e = ENTS[+dot.dataset.ei];
    const short = e[1] ? `（${esc(e[1])}）` : '';
    return `<b>${esc(e[0])}${short} · ${esc(CATS[e[3]][1])}</b>${esc(e[6])} · ${esc(e[7])}<span class="hint">点击查看企业详情</span>`;
  }
  const reg = target.closest && target.closest('.prov');
  if (reg) {
    const pi = +reg.dataset.pi;
    const name = esc(GEO.pref[pi][0]);
    const s = SUMMARY[pi];
    if (!s.n) return `<b>${name}</b>暂无入驻企业`;
    const top = s.cats
      .map((n, ci) => [n, ci])
      .filter(([n]) => n > 0)
      .sort((a, b) => b[0] - a[0] || a[1] - b[1])
      .slice(0, 3)
      .map(([n, ci]) => `${esc(CATS[ci][1])} ${n}`);
    return `<b>${name} · ${s.n} 家企业</b>${top.join(' · ')}`;
  }
  return null;
}

const section = (caption, body) => `<div class="sec"><i>${caption}</i>${body}</div>`;

function panelHtml(ei) {
  const [name, short, group, ci, ri, nature, site, addr, , , prec, profile, field, products, posts, season, source] = ENTS[ei];
  const cat = CATS[ci];
  let h = '<div class="ph"><div class="pt">' + esc(name);
  if (short) h += `<span class="ps">（${esc(short)}）</span>`;
  h += `</div><div class="pbadges"><span class="chip" style="background:${esc(cat[2])}">${esc(cat[1])}</span>`;
  if (nature) h += `<span class="chip ghost">${esc(nature)}</span>`;
  if (group) h += `<span class="chip ghost">${esc(group)}</span>`;
  h += '</div><button id="pClose" class="pc" type="button" aria-label="关闭浮窗">×</button></div><div class="pb">';
  h += section(`基地 · ${esc(REGIONS[ri][1])}`, `<b>${esc(site)}</b><span>${esc(addr)}</span>${prec ? `<span class="prec">点位精度：${esc(prec)}</span>` : ''}`);
  const sites = BY_NAME.get(name);
  if (sites.length > 1) {
    h += section(`全部基地（${sites.length}）`, sites.map((j) => `<span class="sj${j === ei ? ' on' : ''}" data-ei="${j}">${esc(ENTS[j][6])}</span>`).join(''));
  }
  if (field) h += section('领域', `<span>${esc(field)}</span>`);
  if (profile) h += section('简介', `<p>${esc(profile)}</p>`);
  if (products) h += section('产品产能', products.split('；').map((p) => `<div class="row">${esc(p)}</div>`).join(''));
  if (posts || season) {
    h += section('招聘', (posts ? `<div class="row">${esc(posts)}</div>` : '') + (season ? `<div class="row">招聘季：${esc(season)}</div>` : ''));
  }
  if (source) h += section('信息来源', `<span>${esc(source)}</span>`);
  return h + '<div class="tail">完整信息请见「霁禾」应用</div></div>';
}

function openPanel(ei) {
  panel.innerHTML = panelHtml(ei);
  panel.style.visibility = 'hidden';
  panel.style.display = 'block';
  const sb = stage.getBoundingClientRect();
  const db = entEls[ei].getBoundingClientRect();
  const pw = panel.offsetWidth;
  const ph = panel.offsetHeight;
  const mx = db.left + db.width / 2 - sb.left;
  const my = db.top - sb.top;
  let x = mx + 14;
  let y = my - 12;
  if (x + pw > sb.width - 8) x = mx - 14 - pw;
  x = Math.max(8, Math.min(x, sb.width - pw - 8));
  y = Math.max(8, Math.min(y, Math.max(8, sb.height - ph - 8)));
  panel.style.left = x + 'px';
  panel.style.top = y + 'px';
  panel.style.visibility = 'visible';
  panel.querySelector('#pClose').addEventListener('click', closePanel);
  for (const chip of panel.querySelectorAll('.sj:not(.on)')) chip.addEventListener('click', () => openPanel(+chip.dataset.ei));
}

function closePanel() {
  panel.style.display = 'none';
  panel.innerHTML = '';
}

// Start-up.
if (EXPORT) wrap.classList.add('export');
setText('cEnts', STATS.ents);
setText('cSites', STATS.sites);
setText('cRegions', STATS.regions);
setText('cCats', STATS.cats);
buildViewport();

const gPref = layer();
GEO.pref.forEach(([, d], i) => gPref.appendChild(el('path', { class: 'prov', d, 'data-pi': i })));

const gInset = layer();
const [bx, by, bw, bh] = GEO.inset.box;
gInset.appendChild(el('rect', { class: 'insbox', x: bx, y: by, width: bw, height: bh, rx: 6 }));
gInset.appendChild(el('path', { class: 'insland', d: GEO.inset.d }));
gInset.appendChild(el('path', { class: 'insxj', d: GEO.inset.xj }));
gInset.appendChild(el('text', { class: 'inslabel', x: GEO.inset.lp[0], y: GEO.inset.lp[1] })).textContent = '新疆 · 中国示意';

const gSites = layer();
ENTS.forEach((e, i) => {
  const c = el('circle', { class: 'ent hit', cx: e[8], cy: e[9], r: 4, 'stroke-width': 1.1, fill: CATS[e[3]][2], 'data-ei': i });
  entEls.push(gSites.appendChild(c));
});

// Region labels in one layer above every outline and dot: no neighbouring outline or site covers them.
const gLabels = layer();
GEO.pref.forEach(([name, , lx, ly, labelled]) => {
  if (labelled !== 1) return;
  const t = gLabels.appendChild(el('text', { class: 'plabel', x: lx, y: ly }));
  t.textContent = name;
  labelEls.push([t, lx]);
});

CATS.forEach(([, name, color], ci) => {
  const key = document.createElement('span');
  key.className = 'lg';
  key.setAttribute('role', 'button');
  key.tabIndex = 0;
  key.innerHTML = `<i style="background:${esc(color)}"></i>${esc(name)}`;
  key.addEventListener('click', () => selectCat(ci));
  key.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Enter' && ev.key !== ' ') return;
    ev.preventDefault();
    selectCat(ci);
  });
  legend.appendChild(key);
});

const SUMMARY = regionSummaries();
ENTS.forEach(([name], i) => {
  if (!BY_NAME.has(name)) BY_NAME.set(name, []);
  BY_NAME.get(name).push(i);
});

// Drag without pointer capture: the readout keeps following what lies under the pointer.
let press = null;
let last = null;
let dragging = false;
let moved = 0;
svg.addEventListener('pointerdown', (ev) => {
  press = { x: ev.clientX, y: ev.clientY };
  last = { x: ev.clientX, y: ev.clientY };
  dragging = true;
  moved = 0;
});
svg.addEventListener('pointermove', (ev) => {
  const html = readout(ev.target);
  if (html) showTip(html, ev);
  else hideTip();
  if (!dragging || !ev.buttons) return;
  const dx = ev.clientX - last.x;
  const dy = ev.clientY - last.y;
  moved += Math.hypot(dx, dy);
  if (moved > 4) closePanel();
  panBy(dx, dy);
  last = { x: ev.clientX, y: ev.clientY };
});
const endDrag = () => (dragging = false);
svg.addEventListener('pointerup', endDrag);
svg.addEventListener('pointercancel', endDrag);
svg.addEventListener('pointerenter', () => {
  press = null;
  dragging = false;
});
svg.addEventListener('click', (ev) => {
  if (press && Math.hypot(ev.clientX - press.x, ev.clientY - press.y) > 5) return;
  const dot = ev.target.closest && ev.target.closest('.hit');
  if (dot && dot.dataset.ei !== undefined) openPanel(+dot.dataset.ei);
  else closePanel();
});
bindView(closePanel);
