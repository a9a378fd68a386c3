// Online play on the page, in headless Chromium through a real parvona-server that serves the
// site: one page creates a room, a second opens its link, both play, the second leaves; the
// first page reads "the other player left", and the server found no hash mismatch.
// With "mixed", the second player is the desktop's parvona-online under its own Xvfb instead,
// playing a whole match, and every hash mismatch the server repaired is counted.
// Usage: node online.js [pages|mixed]   (PARVONA_WEB_SITE, PARVONA_NATIVE_BUILD as for browser.js)
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, execFileSync} = require('child_process');

const ROOT = path.resolve(__dirname, '../..');
const SITE = process.env.PARVONA_WEB_SITE || path.join(ROOT, 'build-web');
const NATIVE = process.env.PARVONA_NATIVE_BUILD || path.join(ROOT, 'build');
const CHROMIUM = process.env.PARVONA_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--mute-audio',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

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

function startServer() {
  const port = 20000 + (process.pid * 37) % 20000;
  let log = '';
  const child = spawn(path.join(NATIVE, 'parvona-server'), ['--port', String(port), '--site', SITE],
      {stdio: ['ignore', 'pipe', 'pipe']});
  child.stdout.on('data', (d) => { log += d; });
  child.stderr.on('data', (d) => { log += d; });
  return {child, port, log: () => log};
}

// The page hosts, the desktop program joins; both play a whole match by scripted keys (the
// desktop's through xdotool), each walking one way and the other and jumping on its own rhythm.
async function mixed(host, code, server, probe, problems) {
  const display = ':' + (200 + process.pid % 500);
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '640x480x24', '-nolisten', 'tcp'], {stdio: 'ignore'});
  let desktop;
  let out = '';
  try {
    await sleep(1000);
    desktop = spawn(path.join(NATIVE, 'parvona-online'), ['--join', code, `ws://127.0.0.1:${server.port}/`],
        {cwd: ROOT, env: Object.assign({}, process.env, {DISPLAY: display, SDL_AUDIODRIVER: 'dummy'}), stdio: ['ignore', 'pipe', 'pipe']});
    desktop.stdout.on('data', (d) => { out += d; });
    desktop.stderr.on('data', (d) => { out += d; });
    await until('the desktop to join', 30000, async () => (await probe(host, 0)) === 3);
    await host.focus('#screen');
    const xdotool = (...args) => execFileSync('xdotool', args, {env: Object.assign({}, process.env, {DISPLAY: display})});
    xdotool('mousemove', '320', '240');
    const held = {};
    const hold = (key, down) => {
      if (!!held[key] === down) return;
      held[key] = down;
      xdotool(down ? 'keydown' : 'keyup', key);
    };
    const started = Date.now();
    let t = 0;
    while (!new RegExp('room ' + code + ' match 1 over').test(server.log())) {
      assert.ok(Date.now() - started < 600000, 'no match ended:\n' + server.log() + out);
      const left = Math.floor(t / 131) % 2 === 1, jump = Math.floor(t / 23) % 2 === 1;
      await host.keyboard.down(left ? 'a' : 'd');
      await host.keyboard.up(left ? 'd' : 'a');
      if (jump) await host.keyboard.down('w'); else await host.keyboard.up('w');
      const guestLeft = Math.floor(t / 137) % 2 === 1;
      hold('Left', guestLeft);
      hold('Right', !guestLeft);
      hold('Up', Math.floor(t / 28) % 2 === 1);
      await sleep(50);
      t = Math.floor((Date.now() - started) / 10);
    }
    await host.click('#online-leave');
    const end = await until('the room to end', 10000, () =>
      new RegExp('room ' + code + ' ended: [^;]+; (\\d+) ticks, (\\d+) matches, hash mismatches (\\d+)\\+(\\d+)').exec(server.log()));
    const repairs = (server.log().match(/hash mismatch at tick/g) || []).length;
    console.log(`mixed play: room ${code}, ${end[1]} ticks, ${end[2]} match(es), hash mismatches page ${end[3]}, ` +
                `desktop ${end[4]}, states sent to repair them ${repairs}, page round trip ${await probe(host, 2)} ms`);
    console.log(server.log().split('\n').filter((l) => /mismatch at tick/.test(l)).join('\n'));
    assert.equal(end[2], '1');
    assert.deepEqual(problems, []);
    try {
      await until('the desktop to hear it', 10000, () => /the other player left/.test(out));
    } catch (e) {
      throw new Error(e.message + '; parvona-online said:\n' + out);
    }
  } finally {
    if (desktop) desktop.kill('SIGTERM');
    xvfb.kill('SIGTERM');
  }
}

async function main() {
  const puppeteer = require('puppeteer-core');
  const server = startServer();
  // Each player in a browser of its own: a page in a background tab gets no animation frames.
  const profiles = [0, 1].map(() => fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-online-chromium-')));
  const browsers = [];
  try {
    await until('the server', 5000, () => server.log().includes('listening on'));
    for (const profile of profiles) {
      browsers.push(await puppeteer.launch({executablePath: CHROMIUM, headless: true, userDataDir: profile, args: ARGS}));
    }
    const problems = [];
    async function open(url, browser) {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 800});
      page.on('pageerror', (e) => problems.push('page error: ' + e.message));
      page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
      await page.goto(url, {waitUntil: 'load'});
      return page;
    }
    const probe = (page, what) => page.evaluate((w) => Module._parvona_online_probe ? Module._parvona_online_probe(w) : -2, what);
    const base = `http://127.0.0.1:${server.port}/`;

    // The game's page offers online play.
    const host = await open(base, browsers[0]);
    await host.click('#play-online');
    await until('the online page', 10000, () => host.evaluate(() => location.pathname.endsWith('online.html')));
    await until('the module', 30000, () => host.evaluate(() => !document.getElementById('online-create').disabled &&
        !!(window.Module && Module._parvona_online_start && document.getElementById('loading').hidden)));
    await host.click('#online-create');
    const link = await until('the link', 10000, () => host.evaluate(() => document.getElementById('online-link').value));
    assert.match(link, new RegExp('^http://127\\.0\\.0\\.1:' + server.port + '/#[A-Z2-9]{6}$'));
    const code = link.slice(-6);
    await until('the code on the court', 5000, async () => (await probe(host, 0)) === 2);

    if (process.argv[2] === 'mixed') return await mixed(host, code, server, probe, problems);

    // Opening the link joins.
    const guest = await open(link, browsers[1]);
    await until('both playing', 30000, async () => (await probe(host, 0)) === 3 && (await probe(guest, 0)) === 3);
    await host.focus('#screen');
    await guest.focus('#screen');
    for (let i = 0; i < 6; ++i) {
      await host.keyboard.down('d'); await guest.keyboard.down('ArrowLeft');
      await sleep(300);
      await host.keyboard.up('d'); await guest.keyboard.up('ArrowLeft');
      await host.keyboard.press('w');
      await sleep(300);
    }
    const confirmed = await probe(host, 1);
    assert.ok(confirmed > 200, 'the host confirmed only ' + confirmed + ' ticks');
    const rtt = await probe(host, 2);
    assert.ok(rtt >= 0, 'no round trip measured');

    // The guest leaves: the host's page says so and can create another room.
    await guest.click('#online-leave');
    await until('the host to hear it', 10000, async () => (await probe(host, 0)) === 4);
    const state = await host.evaluate(() => document.getElementById('online-state').textContent);
    assert.match(state, /the other player left/);
    assert.equal(await host.evaluate(() => document.getElementById('online-create').disabled), false);
    const end = await until('the room to end', 5000, () => {
      const m = new RegExp('room ' + code + ' ended: [^;]+; (\\d+) ticks, (\\d+) matches, hash mismatches (\\d+)\\+(\\d+)').exec(server.log());
      return m;
    });
    const mismatches = Number(end[3]) + Number(end[4]);
    console.log(`online pages: room ${code}, ${end[1]} ticks, round trip ${rtt} ms, hash mismatches ${mismatches}`);
    assert.equal(mismatches, 0, 'hash mismatches between the pages and the server:\n' + server.log());
    assert.deepEqual(problems, []);
  } finally {
    for (const browser of browsers) await browser.close().catch(() => {});
    server.child.kill('SIGTERM');
    for (const profile of profiles) fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().then(() => process.exit(0), (e) => { console.error('online.js: ' + (e && e.stack || e)); process.exit(1); });
