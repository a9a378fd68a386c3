// The web build's figures, each beside its floor or goal: page weight gzipped, navigation to
// the first drawn frame in headless Chromium, and the CPU of Chromium's processes during a
// VsCpu match against a floor page that draws one full 640x480 image per animation frame,
// both measured in the same browser, alternating.
//   node bench/web/bench.js [SECONDS] [ROUNDS]      (defaults 20 and 2)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const H = require('../../tests/web/harness.js');
const {serve} = require('../../web/serve.js');

const seconds = Number(process.argv[2] || 20);
const rounds = Number(process.argv[3] || 2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const CLOCK_TICKS = 100;  // USER_HZ on Linux: /proc times are in 1/100 s

function pageWeight() {
  // The module and the data come gzipped already (web/pack-site.js).
  const rows = ['parvona.js', 'parvona-module.js.gz', 'parvona-module.wasm.gz', 'parvona-data.gz'].map((name) => {
    const bytes = fs.readFileSync(path.join(H.SITE, name));
    return {name, raw: bytes.length, gzip: name.endsWith('.gz') ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length};
  });
  rows.push({name: 'total', raw: rows.reduce((a, r) => a + r.raw, 0), gzip: rows.reduce((a, r) => a + r.gzip, 0)});
  return rows;
}

// The first frame's time after navigation, from the page's own clock (performance.now()).
function recordFirstFrame() {
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(value) {
      module = value;
      if (value && !value.parvonaBenchHooked) {
        value.parvonaBenchHooked = true;
        value.onFrame = () => { if (!window.parvonaFirstFrame) window.parvonaFirstFrame = performance.now(); };
      }
    },
  });
}

async function firstFrames(h, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const page = await h.newPage({beforeLoad: recordFirstFrame});
    await page.goto(h.url + '?run=' + i);
    await page.waitForFunction(() => window.parvonaFirstFrame, {timeout: 20000});
    times.push(await page.evaluate(() => window.parvonaFirstFrame));
    await page.close();
  }
  return times.sort((a, b) => a - b);
}

// CPU seconds used so far by the browser's process and every process below it.
function treeCpu(rootPid) {
  const parent = new Map(), cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch (e) {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(entry), Number(fields[1]));
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS);
  }
  const inTree = (pid) => {
    for (let p = pid, hops = 0; p > 1 && hops < 64; p = parent.get(p), hops++) if (p === rootPid) return true;
    return false;
  };
  const byPid = new Map();
  for (const [pid, t] of cpu) if (inTree(pid)) byPid.set(pid, t);
  return byPid;
}

async function measureCpu(h, url) {
  const page = await h.newPage();
  await page.goto(url);
  await sleep(3000);  // loaded and settled
  const pid = h.browser.process().pid;
  const before = treeCpu(pid);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = treeCpu(pid);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  let used = 0;
  for (const [p, t] of after) used += t - (before.get(p) || 0);
  await page.close();
  return (100 * used) / wall;
}

function floorSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-floor-'));
  fs.copyFileSync(path.join(__dirname, 'floor.html'), path.join(dir, 'index.html'));
  fs.copyFileSync(path.join(H.SITE, 'page.css'), path.join(dir, 'page.css'));
  fs.copyFileSync(path.join(H.SITE, 'favicon.svg'), path.join(dir, 'favicon.svg'));
  fs.copyFileSync(path.join(H.ROOT, 'data', 'fondoA.bmp'), path.join(dir, 'court.bmp'));
  return dir;
}

async function main() {
  const weight = pageWeight();
  const h = await H.openBrowser();
  const floorDir = floorSite();
  const floor = await serve(floorDir);
  try {
    const frames = await firstFrames(h, 7);
    const game = [], base = [];
    for (let r = 0; r < rounds; r++) {
      game.push(await measureCpu(h, h.url));
      base.push(await measureCpu(h, floor.url));
      console.error(`parvona: round ${r + 1}: game ${game[r].toFixed(1)}%, floor ${base[r].toFixed(1)}% of a core`);
    }
    const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
    const kb = (n) => (n / 1000).toFixed(1);
    console.log('| file | bytes | gzipped (-9) |\n|---|---:|---:|');
    for (const r of weight) console.log(`| ${r.name} | ${r.raw} | ${r.gzip} (${kb(r.gzip)} KB) |`);
    const total = weight[weight.length - 1].gzip;
    console.log(`\npage weight gzipped: ${kb(total)} KB (goal < 400 KB: ${total < 400000 ? 'met' : 'missed'})`);
    const median = frames[Math.floor(frames.length / 2)];
    console.log(`navigation to first drawn frame, ${frames.length} loads: median ${median.toFixed(0)} ms, ` +
      `min ${frames[0].toFixed(0)}, max ${frames[frames.length - 1].toFixed(0)} (goal < 500 ms: ${median < 500 ? 'met' : 'missed'})`);
    const ratio = mean(game) / mean(base);
    console.log(`CPU of Chromium's processes, ${rounds} x ${seconds} s each: VsCpu match ${mean(game).toFixed(1)}%, ` +
      `floor page ${mean(base).toFixed(1)}% of a core: ${ratio.toFixed(2)}x (goal <= 1.3x: ${ratio <= 1.3 ? 'met' : 'missed'})`);
    if (h.problems.length) console.log(`the pages had problems: ${JSON.stringify(h.problems)}`);
  } finally {
    await h.close();
    await new Promise((r) => floor.server.close(r));
    fs.rmSync(floorDir, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(`parvona: web benchmark failed: ${e.stack || e}`);
  process.exitCode = 1;
});
