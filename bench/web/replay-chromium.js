// The page's replay viewer in headless Chromium, each figure beside its floor measured in the same
// run: opening a 30-minute replay (reading it and stepping it once for its copies of the match)
// against reading the same bytes alone, and 1,000 seeks to random ticks against one tick
// stepped. Also the whole way from a #replay= link on a loaded page to the replay's first picture.
//   node bench/web/replay-chromium.js [MINUTES] [ROUNDS]     (defaults 30 and 9)
// Served cross-origin isolated, so that the page's clock has its finest grain (5 us, not 100 us).
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const H = require('../../tests/web/harness.js');
const R = require('../../tests/web/replay.js');

const minutes = Number(process.argv[2] || 30);
const rounds = Number(process.argv[3] || 9);
const SEEKS = 1000;
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml'};

// The site and replays/NAME from `dir`, with the headers that isolate the page, on 127.0.0.1.
function isolatedServer(dir) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.replace(/\/$/, '/index.html');
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store', 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`})));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantile = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(q * xs.length) - 1)];
const ms = (x) => `${x.toFixed(3)} ms`;

async function main() {
  const dir = R.tempDir('replay-bench');
  const name = R.replayName();
  const replay = R.makeReplay(dir, minutes, 1);
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'replays'), {recursive: true});
  for (const entry of fs.readdirSync(H.SITE)) {
    if (/^(index\.html|.*\.css|controls\.js|online-link\.js|replay\.js|page\.js|favicon\.svg|parvona\.(js|wasm|data))$/.test(entry)) {
      fs.copyFileSync(path.join(H.SITE, entry), path.join(site, entry));
    }
  }
  fs.copyFileSync(replay, path.join(site, 'replays', name));
  const {server, url} = await isolatedServer(site);
  const h = await H.openBrowser();
  try {
    const page = await h.newPage();
    await page.goto(url, {waitUntil: 'load'});
    await H.waitFrames(page, 3);
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    const bytes = [...fs.readFileSync(replay)];
    const figures = await page.evaluate((data, roundCount, seekCount) => {
      const replayBytes = new Uint8Array(data);
      // The page's way in: the bytes copied into the module's memory, then the call.
      const timed = (fn) => {
        const t0 = performance.now();
        const at = Module._malloc(replayBytes.length);
        Module.HEAPU8.set(replayBytes, at);
        const result = fn(at, replayBytes.length);
        Module._free(at);
        const t = performance.now() - t0;
        if (result !== 0) throw new Error(`the replay was refused (${result})`);
        return t;
      };
      const read = [], open = [];
      for (let r = 0; r < roundCount; r++) {
        read.push(timed(Module._parvona_replay_read));
        open.push(timed(Module._parvona_replay_open));
      }
      const ticks = Module._parvona_replay_probe(2);
      // One tick stepped (a paused frame step), timed over many from the start.
      Module._parvona_replay_command(0);
      const steps = Math.min(20000, ticks);
      Module._parvona_replay_seek(0);
      let t0 = performance.now();
      for (let i = 0; i < steps; i++) Module._parvona_replay_command(12);
      const step = (performance.now() - t0) / steps;
      // Seeks to random ticks (a fixed sequence), each timed on its own.
      let seed = 12345;
      const seeks = [];
      for (let i = 0; i < seekCount; i++) {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
        const tick = seed % (ticks + 1);
        t0 = performance.now();
        Module._parvona_replay_seek(tick);
        seeks.push(performance.now() - t0);
        if (Module._parvona_replay_probe(1) !== tick) throw new Error(`a seek to ${tick} went to ${Module._parvona_replay_probe(1)}`);
      }
      Module._parvona_replay_close();
      return {read, open, step, seeks, ticks};
    }, bytes, rounds, SEEKS);
    // The whole way from a link: the page fetches replays/NAME, opens it and draws it.
    const links = [];
    for (let r = 0; r < rounds; r++) {
      links.push(await page.evaluate((n) => new Promise((resolve) => {
        const t0 = performance.now();
        const frame = Module.onReplayFrame;
        Module.onReplayFrame = () => {
          Module.onReplayFrame = frame;
          frame();
          const t = performance.now() - t0;
          Module._parvona_replay_close();
          resolve(t);
        };
        location.hash = '#replay=' + n;
      }), name));
    }
    const open = median(figures.open), read = median(figures.read), link = median(links);
    const mean = figures.seeks.reduce((a, b) => a + b, 0) / figures.seeks.length;
    const p50 = quantile(figures.seeks, 0.5), p99 = quantile(figures.seeks, 0.99), worst = Math.max(...figures.seeks);
    console.log(`replay: ${minutes} minutes, ${figures.ticks} ticks, ${bytes.length} bytes; the page's clock ` +
      `${isolated ? 'isolated (5 us grain)' : 'NOT isolated (100 us grain)'}`);
    console.log(`open (read and step once, ${rounds} rounds): median ${ms(open)} (goal <= 300 ms: ${open <= 300 ? 'met' : 'missed'}); ` +
      `floor (copy and read alone) ${ms(read)}: ${(open / read).toFixed(0)}x the floor`);
    console.log(`a #replay= link to the first picture (fetch, open, draw; ${rounds} rounds): median ${ms(link)}`);
    console.log(`${SEEKS} seeks to random ticks: mean ${ms(mean)}, p50 ${ms(p50)}, p99 ${ms(p99)} (goal <= 16 ms: ${p99 <= 16 ? 'met' : 'missed'}), ` +
      `worst ${ms(worst)} (seek ${figures.seeks.indexOf(worst) + 1}); floor (one tick stepped) ${(1000 * figures.step).toFixed(3)} us: ` +
      `p99 ${(p99 / figures.step).toFixed(0)}x the floor`);
    // The page looks for the online page, which a plain host (this one) has not.
    const problems = h.problems.filter((p) => !/online\.html|status of 404/.test(p));
    if (problems.length) throw new Error(`the page had problems: ${JSON.stringify(problems)}`);
  } finally {
    await h.close();
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(`parvona: replay benchmark failed: ${e.stack || e}`);
  process.exitCode = 1;
});
