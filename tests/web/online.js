// Online play on the page, in headless Chromium through a real parvona-server that serves the
// site: one page creates a room, a second (a phone) opens its link; the phone's touch button and
// the first page's game pad each walk their own player; both play a whole match by scripted
// keys, then the second leaves in the middle of the next; the first page reads "the other
// player left", and the server found no hash mismatch. The court's status line shows the
// room's code while waiting, then the round trip.
// With "mixed", the second player is the desktop's parvona-online under its own Xvfb instead,
// and every hash mismatch the server repaired is counted.
// Usage: node online.js [pages|mixed|anyone]   (PARVONA_WEB_SITE, PARVONA_NATIVE_BUILD as for browser.js)
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, execFileSync} = require('child_process');
const {fakePads} = require('./harness.js');

const ROOT = path.resolve(__dirname, '../..');
const SITE = process.env.PARVONA_WEB_SITE || path.join(ROOT, 'build-web');
const NATIVE = process.env.PARVONA_NATIVE_BUILD || path.join(ROOT, 'build');
const CHROMIUM = process.env.PARVONA_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--mute-audio',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The desktop program's settings and replay copies go to a home of the test's own.
const DESKTOP_HOME = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-online-home-'));
const desktopEnv = (extra) => Object.assign({}, process.env, {XDG_CONFIG_HOME: path.join(DESKTOP_HOME, 'config'),
  XDG_DATA_HOME: path.join(DESKTOP_HOME, 'data')}, extra);
// Every player runs its clock five times as fast (2 ms beats): a whole match takes seconds, and
// everything checked is counted in ticks. The server takes their messages at that pace.
const BEAT_US = 2000;
async function until(what, ms, fn) {
  const end = Date.now() + ms;
  for (;;) {
    // A page between two documents (a click on a link, a reload) has no context to ask yet.
    const v = await Promise.resolve().then(fn).catch((e) => {
      if (/Execution context was destroyed/.test(e.message)) return false;
      throw e;
    });
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

function startServer() {
  const port = 20000 + (process.pid * 37) % 20000;
  let log = '';
  const replays = path.join(DESKTOP_HOME, 'server-replays');
  const child = spawn(path.join(NATIVE, 'parvona-server'),
      ['--port', String(port), '--site', SITE, '--replays', replays, '--max-messages-per-second', '3000'],
      {stdio: ['ignore', 'pipe', 'pipe']});
  child.stdout.on('data', (d) => { log += d; });
  child.stderr.on('data', (d) => { log += d; });
  return {child, port, log: () => log};
}

const roomEnd = (server, code) =>
  new RegExp('room ' + code + ' ended: [^;]+; (\\d+) ticks, (\\d+) matches, hash mismatches (\\d+)\\+(\\d+)').exec(server.log());

// Both players' keys as functions of time (in beats), each walking one way then the other and
// jumping on its own rhythm, which ends every point; played until the server saw match 1 end.
async function playWholeMatch(server, code, host, guestKey, probe) {
  const held = {};
  const hold = async (who, key, down) => {
    if (!!held[who + ':' + key] === down) return;
    held[who + ':' + key] = down;
    if (who === 'host') await (down ? host.keyboard.down(key) : host.keyboard.up(key));
    else await guestKey(key, down);
  };
  const started = Date.now();
  let t = 0;
  while (!new RegExp('room ' + code + ' match 1 over').test(server.log())) {
    if (Date.now() - started > 480000) {
      throw new Error(`no match ended in 8 minutes: the host confirmed tick ${await probe(host, 1)}, ` +
                      `score ${await probe(host, 3)}:${await probe(host, 4)}; server log:\n` + server.log());
    }
    const left = Math.floor(t / 131) % 2 === 1, guestLeft = Math.floor(t / 137) % 2 === 1;
    await hold('host', left ? 'd' : 'a', false);
    await hold('host', left ? 'a' : 'd', true);
    await hold('host', 'w', Math.floor(t / 23) % 2 === 1);
    await hold('guest', guestLeft ? 'Right' : 'Left', false);
    await hold('guest', guestLeft ? 'Left' : 'Right', true);
    await hold('guest', 'Up', Math.floor(t / 28) % 2 === 1);
    await sleep(4);
    t = Math.floor((Date.now() - started) * 1000 / BEAT_US);
  }
  for (const k of Object.keys(held).filter((k) => held[k])) await hold(...k.split(':'), false);
  console.log(`whole match: ${Math.round((Date.now() - started) / 1000)} s, ${await probe(host, 1)} ticks confirmed by the host ` +
              `page, its rollbacks ${await probe(host, 6)}, stalls ${await probe(host, 7)}`);
}

// The page hosts, the desktop program joins under Xvfb; its keys go through xdotool.
// A private Xvfb: it picks a free display itself and names it on fd 3. Other phases of a test
// run start and stop X servers of their own meanwhile, and two servers can race for one
// display: the loser names it, then exits. So the display counts only once a client of ours
// has reached it and the server is still ours; otherwise another try. -noreset: without it the
// server resets when that first client leaves, and the game connecting meanwhile is turned away.
async function startXvfb() {
  let said = '';
  for (let attempt = 1; ; ++attempt) {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '640x480x24', '-nolisten', 'tcp', '-noreset'],
        {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
    let named = '';
    xvfb.stdio[3].on('data', (d) => { named += d; });
    xvfb.stderr.on('data', (d) => { said += d; });
    const n = await until('Xvfb to name its display', 30000, () =>
      (/^\d+\n/.test(named) && named.trim()) || (xvfb.exitCode !== null && 'gone'));
    if (n !== 'gone') {
      await sleep(200);
      let reached = true;
      try {
        execFileSync('xdpyinfo', ['-display', ':' + n], {stdio: 'ignore'});
      } catch (e) {
        reached = false;
      }
      if (reached && xvfb.exitCode === null) return {xvfb, display: ':' + n, said: () => said};
    }
    xvfb.kill('SIGTERM');
    if (attempt === 5) throw new Error('no Xvfb of our own after 5 tries; Xvfb said:\n' + said);
  }
}

async function mixed(host, code, server, probe, problems) {
  const {xvfb, display, said} = await startXvfb();
  let desktop;
  let out = '';
  try {
    // The test runner's SDL_VIDEODRIVER=dummy would leave the desktop program without a window.
    desktop = spawn(path.join(NATIVE, 'parvona-online'),
        ['--join', code, `ws://127.0.0.1:${server.port}/`, '--beat-us', String(BEAT_US)],
        {cwd: ROOT, env: desktopEnv({DISPLAY: display, SDL_VIDEODRIVER: 'x11', SDL_AUDIODRIVER: 'dummy'}),
         stdio: ['ignore', 'pipe', 'pipe']});
    desktop.stdout.on('data', (d) => { out += d; });
    desktop.stderr.on('data', (d) => { out += d; });
    try {
      await until('the desktop to join', 30000, async () => (await probe(host, 0)) === 3);
    } catch (e) {
      throw new Error(e.message + '; parvona-online said:\n' + out + '\nXvfb on ' + display + ' said:\n' + said());
    }
    await host.focus('#screen');
    const xdotool = (...args) => execFileSync('xdotool', args, {env: Object.assign({}, process.env, {DISPLAY: display})});
    xdotool('mousemove', '320', '240');
    try {
      await playWholeMatch(server, code, host, async (key, down) => xdotool(down ? 'keydown' : 'keyup', key), probe);
    } catch (e) {
      throw new Error(e.message + '\nparvona-online said:\n' + out);
    }
    await host.click('#online-leave');
    const end = await until('the room to end', 10000, () => roomEnd(server, code));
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

// With nobody at hand: the page's Quick match pairs with the desktop's `parvona-online --quick`
// (the page asked first, so it hosts); a second page opened at the room's #watch= link shows the
// match as it is played; the players' court counts it; the first page, reloaded mid-match, comes
// back to its seat with the secret its tab kept; then it leaves and the spectator hears it.
async function anyone({open, probe, courtText, fastClock, browsers, server, problems, base}) {
  const ready = (page) => until('the module', 30000, () => page.evaluate(() =>
    !!(window.Module && Module._parvona_online_start && document.getElementById('loading').hidden)));
  const player = await open(base + 'online.html', browsers[0]);
  await ready(player);
  await fastClock(player);
  await player.click('#online-quick');
  await until('looking for a player', 10000, async () =>
    (await probe(player, 0)) === 2 && (await courtText(player)) === 'looking for a player');
  assert.equal(await player.evaluate(() => document.getElementById('online-cancel').hidden), false, 'no Cancel');
  let out = '';
  const desktop = spawn(path.join(NATIVE, 'parvona-online'),
      ['--quick', `ws://127.0.0.1:${server.port}/`, '--beat-us', String(BEAT_US)],
      {cwd: ROOT, env: desktopEnv({SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}),
       stdio: ['ignore', 'pipe', 'pipe']});
  desktop.stdout.on('data', (d) => { out += d; });
  desktop.stderr.on('data', (d) => { out += d; });
  try {
    const asked = Date.now();
    await until('the quick match', 10000, async () => (await probe(player, 0)) === 3);
    console.log(`quick match: playing ${Date.now() - asked} ms after the desktop asked`);
    assert.equal(await probe(player, 9), 1, 'the page asked first, so it hosts');
    const watch = await until('the watch link', 5000, () =>
      player.evaluate(() => document.getElementById('online-watch-link').value));
    assert.match(watch, new RegExp('^http://127\\.0\\.0\\.1:' + server.port + '/#watch=[A-Z2-9]{6}$'));
    const code = watch.slice(-6);
    assert.match(out, new RegExp('watch http://127\\.0\\.0\\.1:' + server.port + '/#watch=' + code));

    // The spectator's court follows the match: the page's player walks there too.
    const spectator = await open(watch, browsers[1]);
    await ready(spectator);
    await fastClock(spectator);
    await until('the spectator watching', 20000, async () =>
      (await probe(spectator, 0)) === 3 && (await probe(spectator, 9)) === 0);
    // The status line is the one last drawn: a frame after the phase changed, later on a busy machine.
    await until('the spectator\'s court to say so', 5000, async () =>
      new RegExp('^room ' + code + ' - watching$').test(await courtText(spectator)));
    await until('the players to see it', 10000, async () => /- 1 watching$/.test(await courtText(player)));
    const before = await probe(spectator, 8);
    const tickBefore = await probe(spectator, 1);
    await player.focus('#screen');
    await player.keyboard.down(before > 320 ? 'a' : 'd');
    await until('the spectator to see the player walk', 10000, async () =>
      Math.abs((await probe(spectator, 8)) - before) >= 20);
    await player.keyboard.up(before > 320 ? 'a' : 'd');
    assert.ok((await probe(spectator, 1)) > tickBefore, 'the spectator stepped no tick');

    // A reload mid-match: the tab comes back to its seat.
    await player.reload({waitUntil: 'load'});
    await ready(player);
    await fastClock(player);
    await until('the page back in its seat', 10000, async () =>
      (await probe(player, 0)) === 3 && (await probe(player, 9)) === 1);
    await until('the server to say so', 5000, () => new RegExp('room ' + code + ' side 1 came back').test(server.log()));
    assert.equal(await probe(spectator, 0), 3, 'the spectator was disturbed');

    await player.click('#online-leave');
    await until('the spectator to hear the end', 10000, async () => (await probe(spectator, 0)) === 4);
    await until('the desktop to hear it', 10000, () => /the other player left/.test(out));
    assert.equal(await player.evaluate(() => sessionStorage.getItem('parvona-seat')), null, 'the seat was kept');
    const end = await until('the room to end', 5000, () => roomEnd(server, code));
    console.log(`anyone: room ${code}, ${end[1]} ticks, hash mismatches page ${end[3]}, desktop ${end[4]}`);
    assert.deepEqual(problems, []);
  } catch (e) {
    throw new Error(e.message + '\nparvona-online said:\n' + out + '\nserver log:\n' + server.log());
  } finally {
    desktop.kill('SIGTERM');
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
    async function open(url, browser, device) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(fakePads);
      if (device) await page.emulate(device);
      else await page.setViewport({width: 800, height: 800});
      page.on('pageerror', (e) => problems.push('page error: ' + e.message));
      page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
      await page.goto(url, {waitUntil: 'load'});
      return page;
    }
    const probe = (page, what) => page.evaluate((w) => Module._parvona_online_probe ? Module._parvona_online_probe(w) : -2, what);
    const courtText = (page) => page.evaluate(() => Module.ccall('parvona_online_court_text', 'string', [], []));
    const base = `http://127.0.0.1:${server.port}/`;
    // The module's exports answer once its runtime has started; until then a call throws.
    const fastClock = (page) => until('the fast clock', 30000, () => page.evaluate((us) => {
      try {
        return Module._parvona_online_test_beat(us) === 0;
      } catch (e) {
        return false;
      }
    }, BEAT_US));

    if (process.argv[2] === 'anyone') {
      return await anyone({open, probe, courtText, fastClock, browsers, server, problems, base});
    }

    // The game's page offers online play.
    const host = await open(base, browsers[0]);
    await host.waitForSelector('#play-online:not([hidden])', {timeout: 10000});
    await host.click('#play-online');
    await until('the online page', 10000, () => host.evaluate(() => location.pathname.endsWith('online.html')));
    // The location changes before the new document has its buttons.
    await until('the module', 30000, () => host.evaluate(() => !!document.getElementById('online-create') &&
        !document.getElementById('online-create').disabled &&
        !!(window.Module && Module._parvona_online_start && document.getElementById('loading').hidden)));
    await fastClock(host);
    await host.click('#online-create');
    const link = await until('the link', 10000, () => host.evaluate(() => document.getElementById('online-link').value));
    assert.match(link, new RegExp('^http://127\\.0\\.0\\.1:' + server.port + '/#[A-Z2-9]{6}$'));
    const code = link.slice(-6);
    await until('the code on the court', 5000, async () =>
      (await probe(host, 0)) === 2 && (await courtText(host)) === 'room ' + code + ' - waiting for the other player');

    if (process.argv[2] === 'mixed') return await mixed(host, code, server, probe, problems);

    // Opening the link on a phone joins; the court shows the round trip once one is measured.
    const guest = await open(link, browsers[1], puppeteer.KnownDevices['iPhone 13']);
    await fastClock(guest);
    await until('both playing', 30000, async () => (await probe(host, 0)) === 3 && (await probe(guest, 0)) === 3);
    assert.equal(await guest.evaluate(() => document.getElementById('online-create').hidden), true,
                 'the invited page offers to create a room');
    assert.equal(await guest.evaluate(() => document.getElementById('touch').hidden), false, 'no touch buttons on the phone');
    // The phone's left button walks the guest's player, on both sides.
    const box = await (await guest.$('#touch-left')).boundingBox();
    const touch = await guest.target().createCDPSession();
    const x0 = await probe(host, 5);
    await touch.send('Input.dispatchTouchEvent', {type: 'touchStart',
      touchPoints: [{x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1}]});
    await until('the touch button to walk player 2', 10000, async () =>
      (await probe(guest, 5)) <= x0 - 20 && (await probe(host, 5)) <= x0 - 20);
    await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    // The host's game pad walks the host's player, on both sides.
    const pad = await host.evaluate(() => window.parvonaTestAddPad());
    const p1x = await probe(host, 8);
    await host.evaluate((p) => window.parvonaTestPadButton(p, 15, true), pad);  // d-pad right
    await until('the pad to walk player 1', 10000, async () =>
      (await probe(host, 8)) >= p1x + 20 && (await probe(guest, 8)) >= p1x + 20);
    await host.evaluate((p) => window.parvonaTestPadButton(p, 15, false), pad);
    await until('the round trip on the court', 10000, async () =>
      new RegExp('^room ' + code + ' - \\d+ ms$').test(await courtText(host)));
    await host.focus('#screen');
    await guest.focus('#screen');
    await playWholeMatch(server, code, host, (key, down) =>
      (down ? guest.keyboard.down('Arrow' + key) : guest.keyboard.up('Arrow' + key)), probe);
    const confirmed = await probe(host, 1);
    assert.ok(confirmed > 1000, 'the host confirmed only ' + confirmed + ' ticks');
    const rtt = await probe(host, 2);
    assert.ok(rtt >= 0, 'no round trip measured');

    // The guest leaves in the middle of the next match: the host's page and court say so, and it
    // can create another room.
    await sleep(1500);
    await guest.click('#online-leave');
    await until('the host to hear it', 10000, async () => (await probe(host, 0)) === 4);
    await until('the page to say so', 5000, () =>
      host.evaluate(() => /the other player left/.test(document.getElementById('online-state').textContent)));
    await until('the court to say so', 5000, async () => /^the other player left/.test(await courtText(host)));
    assert.equal(await host.evaluate(() => document.getElementById('online-create').disabled), false);
    assert.equal(await guest.evaluate(() => document.getElementById('online-create').hidden), false,
                 'the page that left offers no room of its own');
    const end = await until('the room to end', 5000, () => roomEnd(server, code));
    const mismatches = Number(end[3]) + Number(end[4]);
    console.log(`online pages: room ${code}, ${end[1]} ticks, ${end[2]} match(es), round trip ${rtt} ms, hash mismatches ${mismatches}`);
    assert.equal(end[2], '1');
    assert.equal(mismatches, 0, 'hash mismatches between the pages and the server:\n' + server.log());

    // The room's replay: the server's by the link the page shows, and the page's own copy; the
    // trace tool steps both to their final hashes, and they hold the same room give or take the
    // last few ticks in flight when it ended.
    const replayLink = await host.evaluate(() => document.getElementById('online-replay-link').value);
    assert.match(replayLink, new RegExp('^http://127\\.0\\.0\\.1:' + server.port + '/#replay=[A-Z2-7]{26}$'));
    assert.equal(await host.evaluate(() => document.getElementById('online-download').hidden), false, 'no Download replay');
    const served = await host.evaluate(async (name) => {
      const r = await fetch('/replays/' + name);
      return {status: r.status, bytes: Array.from(new Uint8Array(await r.arrayBuffer()))};
    }, replayLink.split('#replay=')[1]);
    assert.equal(served.status, 200);
    const own = await host.evaluate(() => {
      const size = Module._parvona_online_replay_make();
      const at = Module._parvona_online_replay_bytes();
      return Array.from(Module.HEAPU8.subarray(at, at + size));
    });
    const stepped = (bytes, name) => {
      const file = path.join(DESKTOP_HOME, name);
      fs.writeFileSync(file, Buffer.from(bytes));
      execFileSync(path.join(NATIVE, 'parvona-trace'), ['--replay', file, '--hash'], {cwd: ROOT, stdio: 'ignore'});
      return Number(Buffer.from(bytes).readUInt32LE(16));  // the replay's ticks; the trace tool failed otherwise
    };
    const serverTicks = stepped(served.bytes, 'server.pvr'), ownTicks = stepped(own, 'page.pvr');
    console.log(`replays: the server's ${serverTicks} ticks (${served.bytes.length} bytes), the page's ${ownTicks}`);
    assert.equal(serverTicks, Number(end[1]));
    assert.ok(Math.abs(ownTicks - serverTicks) <= 20, `the page kept ${ownTicks} ticks, the server ${serverTicks}`);
    assert.deepEqual(problems, []);
  } finally {
    for (const browser of browsers) await browser.close().catch(() => {});
    server.child.kill('SIGINT');
    for (const profile of profiles) fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(DESKTOP_HOME, {recursive: true, force: true});
  }
}

main().then(() => process.exit(0), (e) => { console.error('online.js: ' + (e && e.stack || e)); process.exit(1); });
