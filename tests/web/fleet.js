// The page through a front: scripts/fleet's HAProxy and two parvona-server shards on 127.0.0.1,
// the site served by either. Two headless Chromium pages ask for a quick match through the
// front and meet (the front sends every quick match to the first ready shard); one page's
// player walks on both; the other leaves and the first hears it; the shard found no hash
// mismatch. HAProxy comes from Debian (scripts/test installs it).
// Usage: node fleet.js   (PARVONA_WEB_SITE, PARVONA_NATIVE_BUILD as for online.js)
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, execFileSync} = require('child_process');
const {ROOT, SITE, CHROMIUM, CHROMIUM_ARGS, loadPuppeteer} = require('./harness.js');

const NATIVE = process.env.PARVONA_NATIVE_BUILD || path.join(ROOT, 'build');
// Two pages play at once: neither may be throttled as a page in the background.
const ARGS = CHROMIUM_ARGS.concat(['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows']);
// Both pages run their clocks five times as fast, as in online.js.
const BEAT_US = 2000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(what, ms, fn) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

function haveHaproxy() {
  try {
    execFileSync('sh', ['-c', 'command -v haproxy'], {stdio: 'ignore'});
    return true;
  } catch (e) {
    return false;
  }
}

// scripts/fleet with two shards on ports of this run's own; resolves once it says ready.
async function startFleet(dir) {
  const base = 20000 + (process.pid * 37) % 600 * 16;
  let out = '';
  const child = spawn(path.join(ROOT, 'scripts', 'fleet'),
      ['--servers', '2', '--port', String(base), '--build', NATIVE, '--site', SITE, '--dir', dir,
        '--', '--max-messages-per-second', '3000'],
      {stdio: ['ignore', 'pipe', 'pipe']});
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  const fleet = {child, front: base, out: () => out, shardLog: (s) => fs.readFileSync(path.join(dir, `shard-${s}.log`), 'utf8')};
  try {
    await until('scripts/fleet to say ready', 60000, () => {
      if (child.exitCode !== null) throw new Error('scripts/fleet ended');
      return /^parvona: ready/m.test(out);
    });
  } catch (e) {
    child.kill('SIGTERM');
    throw new Error(e.message + '; it said:\n' + out);
  }
  return fleet;
}

async function main() {
  if (!haveHaproxy()) throw new Error('haproxy is not installed: apt-get install haproxy (scripts/test installs it)');
  const puppeteer = loadPuppeteer();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-web-fleet-'));
  const profiles = [0, 1].map(() => fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-fleet-chromium-')));
  const browsers = [];
  let fleet;
  try {
    fleet = await startFleet(dir);
    const base = `http://127.0.0.1:${fleet.front}/`;
    // Each player in a browser of its own: a page in a background tab gets no animation frames.
    for (const profile of profiles) {
      browsers.push(await puppeteer.launch({executablePath: CHROMIUM, headless: true, userDataDir: profile, args: ARGS}));
    }
    const problems = [];
    const probe = (page, what) => page.evaluate((w) => Module._parvona_online_probe ? Module._parvona_online_probe(w) : -2, what);
    const courtText = (page) => page.evaluate(() => Module.ccall('parvona_online_court_text', 'string', [], []));
    const pages = [];
    for (const browser of browsers) {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 800});
      page.on('pageerror', (e) => problems.push('page error: ' + e.message));
      page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
      await page.goto(base + 'online.html', {waitUntil: 'load'});
      await until('the module', 30000, () => page.evaluate(() =>
        !!(window.Module && Module._parvona_online_start && document.getElementById('loading').hidden)));
      await until('the fast clock', 30000, () => page.evaluate((us) => {
        try {
          return Module._parvona_online_test_beat(us) === 0;
        } catch (e) {
          return false;
        }
      }, BEAT_US));
      pages.push(page);
    }
    const [first, second] = pages;

    // Two quick matches through the front meet on one shard: the first in the fleet's list.
    await first.click('#online-quick');
    await until('the first page looking for a player', 10000, async () =>
      (await probe(first, 0)) === 2 && (await courtText(first)) === 'looking for a player');
    const asked = Date.now();
    await second.click('#online-quick');
    await until('both playing', 15000, async () => (await probe(first, 0)) === 3 && (await probe(second, 0)) === 3);
    console.log(`fleet: the quick match played ${Date.now() - asked} ms after the second page asked`);
    assert.equal(await probe(first, 9), 1, 'the page that asked first hosts');
    assert.equal(await probe(second, 9), 2);
    const watch = await until('the watch link', 5000, () =>
      first.evaluate(() => document.getElementById('online-watch-link').value));
    assert.match(watch, new RegExp('^http://127\\.0\\.0\\.1:' + fleet.front + '/#watch=A[A-Z2-9]{5}$'),
        'the room is not on the first shard, A');
    const code = watch.slice(-6);
    assert.match(fleet.shardLog('A'), new RegExp('room ' + code + ' for a quick match'));

    // The first page's player walks, on both pages.
    const x = await probe(second, 8);
    const key = x > 320 ? 'a' : 'd';
    await first.focus('#screen');
    await first.keyboard.down(key);
    await until('player 1 to walk on the other page', 10000, async () => Math.abs((await probe(second, 8)) - x) >= 20);
    await first.keyboard.up(key);

    await second.click('#online-leave');
    await until('the first page to hear it', 10000, async () => (await probe(first, 0)) === 4);
    await until('the page to say so', 5000, () =>
      first.evaluate(() => /the other player left/.test(document.getElementById('online-state').textContent)));
    const end = await until('the room to end', 5000, () =>
      new RegExp('room ' + code + ' ended: [^;]+; (\\d+) ticks, (\\d+) matches, hash mismatches (\\d+)\\+(\\d+)')
          .exec(fleet.shardLog('A')));
    console.log(`fleet: room ${code} on shard A, ${end[1]} ticks, hash mismatches ${end[3]}+${end[4]}`);
    assert.equal(end[3] + '+' + end[4], '0+0', 'hash mismatches');
    assert.deepEqual(problems, []);
  } catch (e) {
    throw new Error(e.message + (fleet ? '\nscripts/fleet said:\n' + fleet.out() : ''));
  } finally {
    for (const browser of browsers) await browser.close().catch(() => {});
    if (fleet) {
      // The fleet stops its shards and HAProxy by their ids.
      fleet.child.kill('SIGTERM');
      await until('scripts/fleet to stop', 15000, () => fleet.child.exitCode !== null || fleet.child.signalCode !== null)
          .catch(() => fleet.child.kill('SIGKILL'));
    }
    for (const d of [dir, ...profiles]) fs.rmSync(d, {recursive: true, force: true});
  }
}

main().then(() => process.exit(0), (e) => { console.error('fleet.js: ' + (e && e.stack || e)); process.exit(1); });
