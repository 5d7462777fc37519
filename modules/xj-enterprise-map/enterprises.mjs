// Synthetic, deterministic enterprise-site records for the enterprise map. The
// survey data package is not public, so records are generated to match its
// published counts and its two example records; enterprise names are
// fictional (apart from the examples), places and parks are real.
import {
  BRAND_A, BRAND_B, CATS, CAT_FAMILIES, CAT_WORDS, CELLS, NATURES, POSTS, PRECISIONS, PROFILE_SENTENCES,
  REGION_TABLE, RESEARCH_NATURE, SEASONS, SITE_MATRIX, SITE_WORDS, SOURCE_TITLES, STATUSES,
} from './enterprise-vocab.mjs';
import { insideRings } from '../_kinds/map/extract/geo.mjs';
import { round1, xinjiangProjection } from '../_kinds/map/projection.mjs';
import { mulberry32, pick, sample } from '../_kinds/map/random.mjs';

const STATS = { ents: 270, sites: 284, regions: 20, cats: 12, gen: '2026-10-07' };

const RECORD_A = ['洛浦天山水泥有限责任公司', '洛浦天山水泥', '天山材料', 6, 19, '央企 · 天山材料（中国建材）旗下', '洛浦厂区', '和田地区洛浦县', 296, 718.2, '园区级示意', '', '水泥', '熟料 4500t/d 投产', '工艺技术:熟料煅烧；分析检验:化验分析；质量管理:质量控制', '', '天山材料债券受托管理报告（洛浦4500t/d熟料线）（2026-09-29）'];
const RECORD_B = ['新疆宏泰重工有限公司', '宏泰重工（若羌）', '', 10, 14, '民营 · 民营企业', '若羌塔筒基地', '巴州若羌县（新能源装备制造产业园）', 649.3, 593.4, '园区级（±3km）', '', '风电塔筒制造（焊接核心）', '风机塔筒 300套/年 投产', '焊接加工:塔筒焊接（二保焊/埋弧焊）、焊接工艺员、UT探伤；生产操作:防腐', '', '第四批专项调研来源（风电装备）（2026-09-29）'];

/** Enterprises with several sites: [category, regions of the sites]; the first is record B's. */
const MULTI = [
  [10, [14, 12, 13]],
  [5, [2, 0, 12]],
  [1, [2, 12, 4]],
  [5, [0, 17]], [5, [7, 5]], [5, [19, 18]], [3, [1, 8]], [4, [3, 2]], [7, [15, 16]],
  [0, [1, 14]], [10, [12, 8]], [8, [0, 1]], [6, [0, 2]], [11, [0, 12]],
];

/** Records with an empty field (records A and B and record B's sibling sites included). */
const EMPTY = { group: 107, profile: 47, products: 13, posts: 5 };
const SEASON_RECORDS = 2;
/** Sunflower spacing of co-located sites, view-box units. */
const SPREAD = 1.3;
/** Closest two site positions may come, view-box units. */
const MIN_GAP = 1.0;
const GOLDEN = Math.PI * (3 - Math.sqrt(5));
/** Parent companies: a fixed pool, so that several enterprises share a group. */
const GROUPS = BRAND_B.flatMap((b, i) => [`${b}${BRAND_A[i]}集团`, `${b}${BRAND_A[(i + 7) % BRAND_A.length]}控股集团`, `${b}${BRAND_A[(i + 13) % BRAND_A.length]}实业集团`]);

/** Cuts a text to at most n characters: a longer one keeps n − 1 and ends in "…". */
export function cut(s, n) {
  const chars = [...s];
  return chars.length > n ? chars.slice(0, n - 1).join('') + '…' : s;
}

const parseRings = (d) => d.split('Z').filter(Boolean).map((r) => r.slice(1).split(' ').map((p) => p.split(',').map(Number)));
const shortPlace = (name) => name.replace(/(哈萨克自治县|锡伯自治县|自治县|县|市|区)$/, '');

/** Positions of the places where sites stand, checked against their region's outline. */
function cellPositions(geo, seats, outlines) {
  const proj = xinjiangProjection(geo.projection.lon0, geo.projection.lat0);
  const pinned = { 和田地区洛浦县: [RECORD_A[8], RECORD_A[9]], 巴音郭楞蒙古自治州若羌县: [RECORD_B[8], RECORD_B[9]] };
  return CELLS.map((cells, r) => {
    const outline = REGION_TABLE[r][2];
    return cells.map(([county, park]) => {
      let pos = pinned[outline + county];
      // A corps city's sites stand at its outline's label point (胡杨河市 has no seat in the table).
      if (!pos && county === outline) {
        const rec = geo.pref.find((p) => p[0] === outline);
        pos = [rec[2], rec[3]];
      }
      if (!pos) {
        const seat = seats.find((s) => s[3] === '新疆维吾尔自治区' && s[1] === county && (s[2] === outline || s[2] === '新疆维吾尔自治区'));
        if (!seat) throw new Error(`no seat for ${outline} ${county}`);
        pos = [round1(proj.x(seat[4])), round1(proj.y(seat[5]))];
      }
      if (!insideRings(outlines.get(outline), pos)) throw new Error(`${county} lies outside ${outline}`);
      return { county, park, pos, sites: [] };
    });
  });
}

function makeBrand(rand, used) {
  if (used.size >= BRAND_A.length * BRAND_B.length) throw new Error('brand syllables exhausted');
  for (;;) {
    const b = pick(BRAND_A, rand) + pick(BRAND_B, rand);
    if (!used.has(b)) {
      used.add(b);
      return b;
    }
  }
}

function products(ci, rand) {
  const items = sample(CAT_WORDS[ci].prod, Math.min(CAT_WORDS[ci].prod.length, 1 + Math.floor(rand() * 3)), rand);
  return items.map(([name, ...caps]) => `${name} ${pick(caps, rand)} ${pick(STATUSES, rand)}`).join('；');
}

function posts(ci, rand) {
  const fams = CAT_FAMILIES[ci];
  const chosen = [fams[0], ...sample(fams.slice(1), Math.floor(rand() * 3), rand)];
  return chosen.map((f) => `${f}:${sample(POSTS[f], 1 + Math.floor(rand() * Math.min(2, POSTS[f].length)), rand).join('、')}`).join('；');
}

function profile(name, addr, field, rand) {
  const extra = sample(PROFILE_SENTENCES.slice(1), 1 + Math.floor(rand() * 6), rand);
  const text = [PROFILE_SENTENCES[0], ...extra].join('');
  return cut(text.replace('{name}', name).replace('{addr}', addr).replace('{field}', field).replace('{year}', 2003 + Math.floor(rand() * 20)), 200);
}

function source(vals, rand) {
  const usable = SOURCE_TITLES.filter((t) => vals.group || !t.includes('{group}'));
  const title = pick(usable, rand).replace(/\{(\w+)\}/g, (_, k) => vals[k]);
  const day = 20 + Math.floor(rand() * 17);
  const date = day <= 30 ? `2026-09-${day}` : `2026-10-0${day - 30}`;
  return `${cut(title, 40)}（${date}）`;
}

/** Builds the enterprise records: { CATS, REGIONS, REGF, ENTS, STATS }. */
export function buildEnterprises(geo, seats) {
  const rand = mulberry32(20261007);
  const outlines = new Map(geo.pref.map(([name, d]) => [name, parseRings(d)]));
  const cells = cellPositions(geo, seats, outlines);
  const slots = SITE_MATRIX.map((row) => row.slice());
  const take = (r, c) => {
    if (--slots[r][c] < 0) throw new Error(`no ${CATS[c][1]} slot left in ${REGION_TABLE[r][1]}`);
  };

  // Enterprises: the multi-site ones, record A, then one per remaining slot.
  const ents = MULTI.map(([c, regions], i) => ({ c, regions, b: i === 0 }));
  ents.push({ c: 6, regions: [19], a: true });
  for (const e of ents) e.regions.forEach((r) => take(r, e.c));
  slots.forEach((row, r) => row.forEach((n, c) => { for (let i = 0; i < n; i++) ents.push({ c, regions: [r] }); }));

  // Enterprise-level fields that the empty counts are made of.
  const singles = ents.filter((e) => e.regions.length === 1 && !e.a);
  const bSites = ents[0].regions.length;
  const emptyGroup = new Set(sample(singles, EMPTY.group - bSites, rand));
  const emptyProfile = new Set(sample(singles, EMPTY.profile - bSites - 1, rand));
  const emptyProducts = new Set(sample(singles, EMPTY.products, rand));
  const emptyPosts = new Set(sample(singles, EMPTY.posts, rand));
  const seasons = sample(singles.filter((e) => !emptyPosts.has(e)), SEASON_RECORDS, rand);

  const brands = new Set(['宏泰', '天山']);
  const records = [];
  for (const e of ents) {
    const sites = e.regions.map((r) => {
      const list = cells[r];
      let cell;
      if (e.a) cell = list.find((x) => x.county === '洛浦县');
      else if (e.b && r === 14) cell = list.find((x) => x.county === '若羌县');
      else cell = rand() < 0.45 ? list[0] : pick(list, rand);
      return { r, cell };
    });
    if (e.a || e.b) {
      const fixed = e.a ? RECORD_A : RECORD_B;
      sites.forEach((s, i) => {
        const rec = i === 0 ? fixed.slice() : siblingOf(fixed, s, rand);
        records.push({ rec, cell: s.cell, pinned: i === 0 });
      });
      continue;
    }
    const words = CAT_WORDS[e.c];
    const brand = makeBrand(rand, brands);
    const word = pick(words.word, rand);
    const field = pick(words.field, rand);
    const research = e.c === 11;
    const [natureClass, details] = research && rand() < 0.6 ? RESEARCH_NATURE : pick(NATURES, rand);
    const listed = natureClass.startsWith('上市');
    const first = sites[0].cell;
    let name = `新疆${brand}${word}有限公司`;
    if (listed) name = `新疆${brand}${word}股份有限公司`;
    else if (e.regions.length === 1 && rand() < 0.5) {
      const place = first.county.endsWith('区') ? REGION_TABLE[sites[0].r][3] : first.county;
      name = `${shortPlace(place)}${brand}${word}有限责任公司`;
    }
    const group = emptyGroup.has(e) ? '' : pick(GROUPS, rand);
    const nature = `${natureClass} · ${natureClass === '央企' && group ? group + '旗下' : pick(details, rand)}`;
    const short = `${brand}${word}`;
    const addr0 = address(sites[0].r, first);
    const prof = emptyProfile.has(e) ? '' : profile(name, addr0, field, rand);
    const prod = emptyProducts.has(e) ? '' : products(e.c, rand);
    const post = emptyPosts.has(e) ? '' : posts(e.c, rand);
    const season = seasons.includes(e) ? SEASONS[seasons.indexOf(e)] : '';
    const src = source({ short, group, cat: CATS[e.c][1], region: REGION_TABLE[sites[0].r][3], n: 1 + Math.floor(rand() * 6) }, rand);
    for (const s of sites) {
      const siteWord = research ? pick(['本部', '检测中心', '实验基地'], rand) : pick(SITE_WORDS, rand);
      const rec = [
        name,
        e.regions.length > 1 ? `${short}（${shortPlace(s.cell.county)}）` : short,
        group, e.c, s.r, nature,
        shortPlace(s.cell.county) + siteWord,
        address(s.r, s.cell),
        0, 0, pick(PRECISIONS, rand), prof, field, prod, post, season, src,
      ];
      records.push({ rec, cell: s.cell, pinned: false });
    }
  }

  // Order as the data package lists sites: by region, category, enterprise name.
  records.sort((x, y) => x.rec[4] - y.rec[4] || x.rec[3] - y.rec[3] || x.rec[0].localeCompare(y.rec[0]));
  for (const x of records) x.cell.sites.push(x);
  // The example sites keep their published positions, at the centres of their places.
  const placed = records.filter((x) => x.pinned).map((x) => [x.rec[8], x.rec[9]]);
  cells.forEach((list, r) => list.forEach((cell) => spreadCell(cell, outlines.get(REGION_TABLE[r][2]), placed)));

  return {
    CATS,
    REGIONS: REGION_TABLE.map(([code, name]) => [code, name]),
    REGF: REGION_TABLE.map(([, , outline]) => geo.pref.findIndex((p) => p[0] === outline)),
    ENTS: records.map((x) => x.rec),
    STATS,
  };
}

function address(r, cell) {
  const prefix = REGION_TABLE[r][3];
  const base = prefix === cell.county ? prefix : prefix + cell.county;
  return cell.park ? `${base}（${cell.park}）` : base;
}

/** A further site of record B's enterprise, in the same style as the example. */
function siblingOf(fixed, s, rand) {
  const rec = fixed.slice();
  const place = shortPlace(s.cell.county);
  rec[1] = `宏泰重工（${place}）`;
  rec[4] = s.r;
  rec[6] = `${place}塔筒基地`;
  rec[7] = address(s.r, s.cell);
  rec[10] = pick(PRECISIONS, rand);
  return rec;
}

/**
 * Spreads the sites of one place in a sunflower around it: slot i lies at
 * radius SPREAD·√i and angle i × the golden angle. Each site takes the next
 * slot that lies inside its region and at least MIN_GAP from every site placed
 * so far.
 */
function spreadCell(cell, rings, placed) {
  let slot = 0;
  for (const s of cell.sites.filter((x) => !x.pinned)) {
    for (;; slot++) {
      if (slot > 2000) throw new Error(`cannot place the sites of ${cell.county}`);
      const r = SPREAD * Math.sqrt(slot);
      const p = [round1(cell.pos[0] + r * Math.cos(slot * GOLDEN)), round1(cell.pos[1] + r * Math.sin(slot * GOLDEN))];
      if (!insideRings(rings, p) || placed.some((q) => Math.hypot(p[0] - q[0], p[1] - q[1]) < MIN_GAP)) continue;
      s.rec[8] = p[0];
      s.rec[9] = p[1];
      placed.push(p);
      break;
    }
  }
}
