// The replay viewer in the game's page, in headless Chromium, one case per run:
//   node tests/web/replay.js --list     the case names
//   node tests/web/replay.js NAME       runs one case; exit status 0 when it passed
// Replays come from the desktop build's parvona-replaygen; the desktop's parvona-trace steps the
// same files for the ticks and pictures the page must show. A #replay= link is served by
// parvona-server when it serves /replays/ (else by web/serve.js over the site with a replays/
// folder beside it).
'use strict';
const assert = require('assert');
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const H = require('./harness.js');
const {serve} = require('../../web/serve.js');

const NATIVE = process.env.PARVONA_NATIVE_BUILD || path.dirname(H.NATIVE_TRACE);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The viewer's commands by number (ViewerCommand) and what parvona_replay_probe reads.
const COMMAND = {playPause: 0};
const RP = {showing: 0, tick: 1, ticks: 2, paused: 3, speed: 4, held: 5, p1x: 6, p1y: 7, p2x: 8, p2y: 9,
  ballX: 10, ballY: 11, points1: 12, points2: 13};
const OVERLAY_TOP = 438;  // the seek bar's cursor (SeekBarTop - 6) and the status line below it
const BALL_HALF = 25;     // the ball's frame is 50x50 about its centre
const NO_LONGER_KEPT = 'This replay is no longer kept on this server (or never was).';

function tempDir(what) { return fs.mkdtempSync(path.join(os.tmpdir(), `parvona-${what}-`)); }

// A replay name as servers give them: 26 of A-Z2-7.
function replayName() {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  return Array.from({length: 26}, () => alphabet[Math.floor(Math.random() * 32)]).join('');
}

function makeReplay(dir, minutes, seed) {
  const file = path.join(dir, `made-${minutes}-${seed}.pvr`);
  execFileSync(path.join(NATIVE, 'parvona-replaygen'), ['--minutes', String(minutes), '--seed', String(seed), file]);
  return file;
}

// The desktop's trace of a replay: each tick's line by its number, fields by the header's names.
function traceReplay(file) {
  const out = execFileSync(H.NATIVE_TRACE, ['-C', H.ROOT, '--replay', file, '--hash'],
      {maxBuffer: 256 << 20, env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}}).toString();
  const lines = out.trim().split('\n');
  const names = lines[0].replace(/^# /, '').split(' ');
  const ticks = [];
  for (const line of lines.slice(1)) {
    const values = line.split(' ');
    const row = Object.fromEntries(names.map((n, i) => [n, values[i]]));
    ticks[Number(row.tick)] = row;
  }
  return ticks;
}

// The desktop's picture of the court after `tick`. A pass a tick: the game starts the next match
// between passes, so longer passes would not be the match the room played.
function desktopShot(file, tick, dir) {
  const shot = path.join(dir, `tick-${tick}.bmp`);
  execFileSync(H.NATIVE_TRACE, ['-C', H.ROOT, '--replay', file, '--shot', `${tick}:${shot}`],
      {env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}, stdio: ['ignore', 'ignore', 'inherit']});
  return H.readBmp24(shot);
}

// Whether parvona-server serves /replays/NAME from its --replays folder (its usage then tells of
// how long replays are kept).
function serverServesReplays() {
  const server = path.join(NATIVE, 'parvona-server');
  if (!fs.existsSync(server)) return false;
  let usage = '';
  try {
    usage = execFileSync(server, ['--help'], {stdio: ['ignore', 'pipe', 'pipe']}).toString();
  } catch (e) {
    usage = `${e.stdout || ''}${e.stderr || ''}`;
  }
  return /--replays-days/.test(usage) && /--replays-kept/.test(usage);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitHttp(url, ok, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      if (ok((await fetch(url)).status)) return;
    } catch (e) { /* not listening yet */ }
    if (Date.now() > end) throw new Error(`nothing answered at ${url}`);
    await sleep(50);
  }
}

// The site and the replays (name -> file) at one address: {url, kind, close()}.
async function replaySite(replays) {
  const dir = tempDir('replays');
  if (serverServesReplays()) {
    for (const [name, file] of Object.entries(replays)) fs.copyFileSync(file, path.join(dir, `${name}.pvr`));
    const port = await freePort();
    let log = '';
    const child = spawn(path.join(NATIVE, 'parvona-server'),
        ['--bind', '127.0.0.1', '--port', String(port), '--site', H.SITE, '--replays', dir], {stdio: ['ignore', 'pipe', 'pipe']});
    child.stdout.on('data', (d) => { log += d; });
    child.stderr.on('data', (d) => { log += d; });
    const stop = () => { if (child.exitCode === null) child.kill('SIGINT'); };
    process.once('exit', stop);
    const url = `http://127.0.0.1:${port}/`;
    try {
      await waitHttp(url, (s) => s === 200);
    } catch (e) {
      stop();
      throw new Error(`parvona-server did not start: ${log}`);
    }
    return {url, kind: 'parvona-server', close: () => { stop(); fs.rmSync(dir, {recursive: true, force: true}); }};
  }
  // web/serve.js over a copy of the site, with replays/NAME files beside its pages.
  for (const entry of fs.readdirSync(H.SITE)) {
    const from = path.join(H.SITE, entry);
    if (fs.statSync(from).isFile() && !/\.zip$|^parvona-trace/.test(entry)) fs.copyFileSync(from, path.join(dir, entry));
  }
  fs.mkdirSync(path.join(dir, 'replays'));
  for (const [name, file] of Object.entries(replays)) fs.copyFileSync(file, path.join(dir, 'replays', name));
  const {server, url} = await serve(dir);
  return {url, kind: 'web/serve.js', close: () => { server.close(); fs.rmSync(dir, {recursive: true, force: true}); }};
}

const replayProbe = (page, what) => page.evaluate((w) => Module._parvona_replay_probe(w), what);
const replayHash = (page) => page.evaluate(() => Module.UTF8ToString(Module._parvona_replay_hash()));
const marks = (page) => page.evaluate(() => {
  const list = [];
  for (let i = 0; i < Module._parvona_replay_probe(14); i++) {
    list.push({tick: Module._parvona_replay_mark(i, 0), kind: Module._parvona_replay_mark(i, 1)});
  }
  return list;
});

async function waitReplay(page, fn, why, timeout = 8000) {
  const end = Date.now() + timeout;
  let state;
  for (;;) {
    state = await page.evaluate(() => {
      if (!window.Module || !Module._parvona_replay_probe) return null;
      const p = (w) => Module._parvona_replay_probe(w);
      return {showing: p(0), tick: p(1), ticks: p(2), paused: p(3), speed: p(4), held: p(5), frames: Module.framesDrawn || 0};
    }).catch(() => null);
    if (state && fn(state)) return state;
    if (Date.now() > end) assert.fail(`${why}: the viewer is at ${JSON.stringify(state)}`);
    await sleep(20);
  }
}

// Opens url and waits for its replay to show.
async function openReplayPage(h, url, options = {}) {
  const page = await h.newPage(options);
  await page.goto(url, {waitUntil: 'load'});
  await waitReplay(page, (s) => s.showing === 1, 'the replay did not open', 20000);
  return page;
}

async function messageOf(page) {
  return page.$eval('#replay-message', (e) => (e.hidden ? '' : e.textContent));
}

async function waitMessage(page, fn, why) {
  const end = Date.now() + 10000;
  let text;
  for (;;) {
    text = await messageOf(page);
    if (fn(text)) return text;
    if (Date.now() > end) assert.fail(`${why}: the page says "${text}"`);
    await sleep(20);
  }
}

// Pauses and goes to `tick`; resolves once the picture of it is drawn.
async function pauseAt(page, tick) {
  if ((await replayProbe(page, RP.paused)) !== 1) await page.evaluate((c) => Module._parvona_replay_command(c), COMMAND.playPause);
  const frames = await page.evaluate(() => Module.framesDrawn || 0);
  await page.evaluate((t) => Module._parvona_replay_seek(t), tick);
  await waitReplay(page, (s) => s.paused === 1 && s.tick === tick && s.frames > frames, `no picture of tick ${tick}`);
}

// The probes and the hash of the tick shown against the desktop's trace of that tick.
async function assertTickAsTraced(page, trace, why) {
  const tick = await replayProbe(page, RP.tick);
  const want = trace[tick];
  assert.ok(want, `${why}: no traced tick ${tick}`);
  const got = await page.evaluate(() => [6, 7, 8, 9, 12, 13].map((w) => Module._parvona_replay_probe(w)));
  assert.deepStrictEqual(got, ['p1.x', 'p1.y', 'p2.x', 'p2.y', 'points1', 'points2'].map((n) => Number(want[n])),
                         `${why}: players and score at tick ${tick}`);
  assert.strictEqual(await replayHash(page), want.hash, `${why}: the match at tick ${tick} is not the one stepped to`);
}

function sitesProblems(h, allowed) {
  return h.problems.filter((p) => !allowed.some((re) => re.test(p)));
}

const CASES = {
  async 'a replay link plays, seeks to the ticks stepping gives and draws the desktop\'s court'(h) {
    const dir = tempDir('replay-case');
    const file = makeReplay(dir, 3, 11);
    const name = replayName();
    const site = await replaySite({[name]: file});
    try {
      const trace = traceReplay(file);
      const page = await openReplayPage(h, `${site.url}#replay=${name}`);
      const ticks = await replayProbe(page, RP.ticks);
      assert.strictEqual(ticks, trace.length - 1, `the page's replay has ${ticks} ticks (via ${site.kind})`);
      assert.strictEqual(await page.$eval('#replay-keys', (e) => e.hidden), false, 'the keys\' help is not shown');
      assert.match(await page.$eval('#replay-help', (e) => e.textContent), /Page Up and Page Down go to the previous and next point/);
      // It plays: the tick shown moves on at the game's pace.
      const start = await replayProbe(page, RP.tick);
      await waitReplay(page, (s) => s.tick >= start + 30, 'the replay does not play');
      // Seeks (across copies of the match, onto one, to the ends) land on the stepped match.
      const all = await marks(page);
      const points = all.filter((m) => m.kind === 1);
      assert.ok(points.length >= 3, `only ${points.length} points in three minutes of play`);
      for (const tick of [1, 99, 100, 101, points[1].tick, Math.floor(ticks / 2) + 37, ticks - 1, ticks]) {
        await pauseAt(page, tick);
        await assertTickAsTraced(page, trace, `a seek to ${tick}`);
      }
      // Page Down from before a point's end goes to it; its picture is the desktop's outside the
      // ball (whose drawn spin follows the pictures drawn, not the ticks) and the viewer's bar.
      const point = points[Math.floor(points.length / 2)];
      const before = all.filter((m) => m.tick < point.tick).pop();
      await pauseAt(page, Math.max(before ? before.tick + 1 : 0, point.tick - 250));
      const frames = await page.evaluate(() => Module.framesDrawn);
      await page.keyboard.press('PageDown');
      await waitReplay(page, (s) => s.tick === point.tick && s.frames > frames, 'Page Down did not go to the point\'s end');
      await assertTickAsTraced(page, trace, 'Page Down');
      const web = await H.canvasPixels(page);
      const ball = {x: await replayProbe(page, RP.ballX), y: await replayProbe(page, RP.ballY)};
      const desktop = desktopShot(file, point.tick, dir);
      let off = 0, first = null;
      for (let y = 0; y < OVERLAY_TOP; y++) {
        for (let x = 0; x < 640; x++) {
          if (Math.abs(x - ball.x) <= BALL_HALF + 1 && Math.abs(y - ball.y) <= BALL_HALF + 1) continue;
          const i = (y * 640 + x) * 4;
          const d = [0, 1, 2].map((c) => Math.abs(web[i + c] - desktop.rgba[i + c]));
          if (d[0] > 7 || d[1] > 3 || d[2] > 7) {
            off++;
            if (!first) first = {x, y, web: [...web.slice(i, i + 3)], desktop: [...desktop.rgba.slice(i, i + 3)]};
          }
        }
      }
      assert.strictEqual(off, 0, `${off} pixels of the court differ from the desktop's at tick ${point.tick}; first ${JSON.stringify(first)}`);
      // The seek bar and the status line are drawn over the court's foot.
      const bar = H.shareWithin565(web.slice(OVERLAY_TOP * 640 * 4), desktop.rgba.slice(OVERLAY_TOP * 640 * 4));
      assert.ok(bar < 0.9, `the viewer's bar is not drawn (${bar} of the foot is the bare court)`);
    } finally {
      site.close();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  },

  async 'the viewer\'s keys, the seek bar and Escape back to the game'(h) {
    const dir = tempDir('replay-case');
    const name = replayName();
    const site = await replaySite({[name]: makeReplay(dir, 3, 5)});
    try {
      const page = await openReplayPage(h, `${site.url}#replay=${name}`);
      const ticks = await replayProbe(page, RP.ticks);
      // Space pauses: the tick stands still; again, it plays on.
      await page.keyboard.press('Space');
      const paused = await waitReplay(page, (s) => s.paused === 1, 'Space did not pause');
      await sleep(300);
      assert.strictEqual(await replayProbe(page, RP.tick), paused.tick, 'the tick moved while paused');
      assert.strictEqual(await page.$eval('#replay-play', (e) => e.textContent), 'Play', 'the play button does not say Play');
      await page.keyboard.press('Space');
      await waitReplay(page, (s) => s.paused === 0 && s.tick > paused.tick + 5, 'Space did not play again');
      await page.keyboard.press('Space');
      await waitReplay(page, (s) => s.paused === 1, 'Space did not pause');
      await pauseAt(page, 2000);
      const all = await marks(page);
      const next = (t) => (all.find((m) => m.tick > t) || {tick: ticks}).tick;
      // Each key against where it must leave the viewer (from tick t).
      const keys = [
        ['ArrowRight', (t) => t + 100], ['ArrowLeft', (t) => t - 100], ['Shift+ArrowRight', (t) => t + 1000],
        ['Shift+ArrowLeft', (t) => t - 1000], ['PageDown', next], ['Period', (t) => t + 1], ['Comma', (t) => t - 1],
        ['End', () => ticks], ['Home', () => 0],
      ];
      for (const [key, where] of keys) {
        const t = await replayProbe(page, RP.tick);
        const parts = key.split('+');
        for (const k of parts) await page.keyboard.down(k);
        for (const k of parts.reverse()) await page.keyboard.up(k);
        await waitReplay(page, (s) => s.tick === where(t), `${key} from tick ${t} did not go to ${where(t)}`);
      }
      // ] and [ step the speed (1x is 2); K shows and hides the held buttons.
      await page.keyboard.press('BracketRight');
      await waitReplay(page, (s) => s.speed === 3, '] did not play faster');
      await page.keyboard.press('BracketLeft');
      await page.keyboard.press('BracketLeft');
      await waitReplay(page, (s) => s.speed === 1, '[ did not play slower');
      await page.keyboard.press('k');
      await waitReplay(page, (s) => s.held === 1, 'K did not show the held buttons');
      await page.keyboard.press('k');
      await waitReplay(page, (s) => s.held === 0, 'K did not hide the held buttons');
      // A click on the seek bar goes where it points (the canvas is scaled by the page).
      const box = await (await page.$('#screen')).boundingBox();
      for (const courtX of [170, 320, 545]) {
        await page.mouse.click(box.x + (courtX + 0.5) * box.width / 640, box.y + 447.5 * box.height / 480);
        const want = Math.round(ticks * (courtX - 20) / 600);
        await waitReplay(page, (s) => Math.abs(s.tick - want) <= ticks / 600 + 1, `a click at x ${courtX} on the bar did not go to ${want}`);
      }
      // Dragging along the bar seeks as it goes.
      const barY = box.y + 447.5 * box.height / 480;
      await page.mouse.move(box.x + 100.5 * box.width / 640, barY);
      await page.mouse.down();
      for (const courtX of [200, 400]) {
        await page.mouse.move(box.x + (courtX + 0.5) * box.width / 640, barY, {steps: 4});
        const want = Math.round(ticks * (courtX - 20) / 600);
        await waitReplay(page, (s) => Math.abs(s.tick - want) <= ticks / 600 + 1, `dragging to x ${courtX} did not go to ${want}`);
      }
      await page.mouse.up();
      // A click on the court above the bar goes nowhere.
      const t = await replayProbe(page, RP.tick);
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await sleep(200);
      assert.strictEqual(await replayProbe(page, RP.tick), t, 'a click on the court seeked');
      // Escape, held a while: back to the game on its release, which plays on; the link's replay
      // is gone from the address.
      await page.keyboard.down('Escape');
      await page.keyboard.down('Escape');
      await sleep(100);
      assert.strictEqual(await replayProbe(page, RP.showing), 1, 'a held Escape left before its release');
      await page.keyboard.up('Escape');
      await waitReplay(page, (s) => s.showing === 0, 'Escape did not leave the replay');
      assert.strictEqual(await page.evaluate(() => location.hash), '', 'the replay\'s link stayed in the address');
      assert.strictEqual(await page.$eval('#escape-ask', (e) => e.hidden), true, 'Escape asked to end the game');
      assert.strictEqual(await H.probe(page, H.PROBE.running), 1, 'the game is not running');
      assert.strictEqual(await H.probe(page, H.PROBE.mode), 0, 'the game is not back against the CPU');
      assert.strictEqual(await page.$eval('#keys-line', (e) => getComputedStyle(e).display), 'block', 'the game\'s help is gone');
      const x0 = await H.probe(page, H.PROBE.p1x);
      await page.keyboard.down('d');
      await H.waitProbe(page, H.PROBE.p1x, (x) => x >= x0 + 20, 'D does not move player 1 after the replay');
      await page.keyboard.up('d');
    } finally {
      site.close();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  },

  async 'a file opens on a plain static host, and a damaged one or a missing link says why'(h) {
    const dir = tempDir('replay-case');
    const zipSite = tempDir('replay-zip');
    try {
      execFileSync('cmake', ['-E', 'tar', 'xf', path.join(H.SITE, 'parvona-web.zip')], {cwd: zipSite});
      const good = makeReplay(dir, 1, 3);
      const bytes = fs.readFileSync(good);
      const damaged = (what, change) => {
        const file = path.join(dir, `${what}.pvr`);
        fs.writeFileSync(file, change(Buffer.from(bytes)));
        return file;
      };
      const cases = [
        [damaged('cut', (b) => b.subarray(0, b.length - 3)), 'This replay cannot be shown: the replay file is cut short.'],
        [damaged('magic', (b) => { b[0] = 0x58; return b; }), 'This replay cannot be shown: not a Parvona replay.'],
        [damaged('hash', (b) => { b[20] ^= 1; return b; }),
          'This replay cannot be shown: this replay was played by another version of the game.'],
      ];
      const huge = path.join(dir, 'huge.pvr');
      fs.writeFileSync(huge, '');
      fs.truncateSync(huge, 32 * 1024 * 1024 + 1);
      const zip = await H.openBrowser({site: zipSite});
      try {
        // Blobs read by the page, counted: a file too large is refused before it is read.
        const page = await zip.newPage({beforeLoad: () => {
          window.parvonaTestReads = 0;
          const read = Blob.prototype.arrayBuffer;
          Blob.prototype.arrayBuffer = function() {
            window.parvonaTestReads++;
            return read.call(this);
          };
        }});
        await page.goto(zip.url, {waitUntil: 'load'});
        await H.waitFrames(page, 3);
        const chooser = await page.$('#replay-file');
        // Damaged files, chosen and dropped: each says why, and the game plays on.
        for (const [i, [file, words]] of cases.entries()) {
          await page.evaluate(() => { document.getElementById('replay-message').textContent = ''; });
          if (i % 2 === 0) {
            await chooser.uploadFile(file);
          } else {
            const content = [...fs.readFileSync(file)];
            await page.evaluate((data, fileName) => {
              const transfer = new DataTransfer();
              transfer.items.add(new File([new Uint8Array(data)], fileName));
              document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
            }, content, path.basename(file));
          }
          await waitMessage(page, (t) => t === words, `${path.basename(file)} was not refused with its reason`);
          assert.strictEqual(await replayProbe(page, RP.showing), 0, `${path.basename(file)} opened`);
        }
        const reads = await page.evaluate(() => window.parvonaTestReads);
        await chooser.uploadFile(huge);
        await waitMessage(page, (t) => /too large to be a replay \(more than 32 MiB\)/.test(t), 'a file over 32 MiB was not refused');
        assert.strictEqual(await page.evaluate(() => window.parvonaTestReads), reads, 'the page read a file over 32 MiB');
        // A good one, chosen: it plays, and the message is gone.
        await chooser.uploadFile(good);
        const opened = await waitReplay(page, (s) => s.showing === 1, 'the chosen replay did not open');
        await waitReplay(page, (s) => s.tick > opened.tick + 30, 'the chosen replay does not play');
        assert.strictEqual(await messageOf(page), '', 'a message stayed after the replay opened');
        assert.match(await page.$eval('#replay-title', (e) => e.textContent), /made-1-3\.pvr/);
        // Back to the game with the page's button.
        await page.click('#replay-close');
        await waitReplay(page, (s) => s.showing === 0, 'Back to the game did not leave the replay');
        // A link to a replay this host does not have: 404, said in words; a name that is not
        // one is never asked for.
        await page.evaluate((n) => { location.hash = '#replay=' + n; }, replayName());
        await waitMessage(page, (t) => t === NO_LONGER_KEPT, 'a missing replay was not said to be gone');
        const asked = zip.problems.length;
        await page.evaluate(() => { location.hash = '#replay=../index.html'; });
        await waitMessage(page, (t) => /is not the name of a replay/.test(t), 'a bad name was not refused');
        assert.strictEqual(zip.problems.length, asked, 'a bad name was fetched');
        assert.deepStrictEqual(sitesProblems(zip, [/HTTP 404: .*\/replays\/[A-Z2-7]{26}$/, /status of 404/, /\/online\.html/]), [],
                               'the page had other errors');
        assert.strictEqual(await H.probe(page, H.PROBE.running), 1, 'the game stopped');
      } finally {
        await zip.close();
      }
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
      fs.rmSync(zipSite, {recursive: true, force: true});
    }
  },

  async 'a replay link the server no longer has says so'(h) {
    const dir = tempDir('replay-case');
    const site = await replaySite({[replayName()]: makeReplay(dir, 1, 2)});
    try {
      const page = await h.newPage();
      await page.goto(`${site.url}#replay=${replayName()}`, {waitUntil: 'load'});
      await waitMessage(page, (t) => t === NO_LONGER_KEPT, `the missing replay was not said to be gone (via ${site.kind})`);
      await H.waitFrames(page, 3);
      assert.strictEqual(await replayProbe(page, RP.showing), 0);
      h.problems.splice(0, h.problems.length, ...sitesProblems(h, [/HTTP 404: .*\/replays\/[A-Z2-7]{26}$/, /status of 404/]));
    } finally {
      site.close();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  },

  async 'on a phone the viewer\'s buttons are under the court, and a tap works'(h) {
    const dir = tempDir('replay-case');
    const name = replayName();
    const site = await replaySite({[name]: makeReplay(dir, 2, 9)});
    try {
      const page = await openReplayPage(h, `${site.url}#replay=${name}`, {emulate: H.loadPuppeteer().KnownDevices['iPhone 13']});
      const rects = await page.evaluate(() => {
        const rect = (e) => {
          const r = e.getBoundingClientRect();
          return {id: e.id || e.textContent, top: r.top, bottom: r.bottom, width: r.width, height: r.height,
            fits: e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight, shown: e.offsetParent !== null};
        };
        return {court: rect(document.getElementById('screen')), gamePads: rect(document.getElementById('touch-left')),
          buttons: [...document.querySelectorAll('#replay-touch button')].map(rect)};
      });
      assert.strictEqual(rects.gamePads.shown, false, 'the game\'s touch buttons show during a replay');
      assert.strictEqual(rects.buttons.length, 11);
      for (const b of rects.buttons) {
        assert.ok(b.shown, `the viewer's button ${b.id} is not shown`);
        assert.ok(b.top >= rects.court.bottom, `the viewer's button ${b.id} is not under the court`);
        assert.ok(b.width >= 44 && b.height >= 44 && b.fits, `the viewer's button ${b.id} is too small: ${JSON.stringify(b)}`);
      }
      await page.tap('#replay-play');
      const paused = await waitReplay(page, (s) => s.paused === 1, 'a tap on Pause did not pause');
      await page.tap('#replay-touch [data-command="4"]');
      await waitReplay(page, (s) => s.tick === paused.tick + 1000, 'a tap on +10 s did not seek ten seconds');
      assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'tapping scrolled the page');
    } finally {
      site.close();
      fs.rmSync(dir, {recursive: true, force: true});
    }
  },
};

async function run(name) {
  const test = CASES[name];
  if (!test) {
    console.error(`unknown case "${name}"; --list shows the cases`);
    return 2;
  }
  for (const tool of ['parvona-replaygen', 'parvona-trace']) {
    if (!fs.existsSync(path.join(NATIVE, tool))) {
      console.error(`FAILED: ${name}\nno ${tool} in ${NATIVE}: build the desktop tree`);
      return 1;
    }
  }
  const h = await H.openBrowser();
  try {
    await test(h);
    assert.deepStrictEqual(h.problems, [], 'the page had errors or failed requests');
    console.log(`passed: ${name}`);
    return 0;
  } catch (e) {
    console.error(`FAILED: ${name}\n${e.stack || e}`);
    if (h.problems.length) console.error(`the page's problems: ${JSON.stringify(h.problems, null, 1)}`);
    return 1;
  } finally {
    await h.close();
  }
}

if (require.main === module) {
  const arg = process.argv[2];
  if (arg === '--list') {
    console.log(Object.keys(CASES).join('\n'));
  } else if (!arg) {
    console.error('usage: node tests/web/replay.js --list | NAME');
    process.exitCode = 2;
  } else {
    run(arg).then((status) => { process.exitCode = status; });
  }
}

module.exports = {makeReplay, replayName, tempDir, replaySite, waitReplay};
