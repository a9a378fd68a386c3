// The web build in headless Chromium, one case per run:
//   node tests/web/browser.js --list     the case names
//   node tests/web/browser.js NAME       runs one case; exit status 0 when it passed
'use strict';
const assert = require('assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const H = require('./harness.js');

const {PROBE} = H;
const GROUND = 430;  // the players' y when standing
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function holdKey(page, key, until) {
  await page.keyboard.down(key);
  try {
    return await until();
  } finally {
    await page.keyboard.up(key);
  }
}

// A WAV's length in seconds, from its fmt and data chunks.
function wavSeconds(file) {
  const b = fs.readFileSync(file);
  let at = 12, rate = 0, frameBytes = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') { rate = b.readUInt32LE(at + 12); frameBytes = b.readUInt16LE(at + 20); }
    if (id === 'data') return size / frameBytes / rate;
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data chunk`);
}

// Date.now held still until the test moves it: SDL_GetTicks, and so the game's ticks, follow.
function frozenClock() {
  const start = Date.now();
  let advanced = 0;
  Date.now = () => start + advanced;
  window.parvonaTestAdvanceClock = (ms) => { advanced += ms; };
}

// Every AudioBufferSourceNode started, by its buffer's length in seconds.
function recordSounds() {
  window.parvonaTestSounds = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(...args) {
    window.parvonaTestSounds.push(this.buffer ? this.buffer.duration : -1);
    return start.apply(this, args);
  };
}

const CASES = {
  async 'page loads cleanly'(h) {
    const page = await H.openGame(h, {}, 20);
    assert.strictEqual(await page.title(), 'Parvona');
    const text = await page.evaluate(() => document.body.innerText);
    for (const words of ['Player 1 serves by heading the ball.', 'Escape', 'Left arrow', 'Switch mode', 'Fullscreen']) {
      assert.ok(text.includes(words), `the page does not say "${words}"`);
    }
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen', 'the court has no focus');
    // The picture fits the window at 4:3 with crisp pixels, in a wide and in a tall window.
    for (const viewport of [{width: 1024, height: 800}, {width: 700, height: 1000}, {width: 1200, height: 500}]) {
      await page.setViewport(viewport);
      const box = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return {w: r.width, h: r.height, rendering: getComputedStyle(document.getElementById('screen')).imageRendering};
      });
      assert.ok(Math.abs(box.w * 3 - box.h * 4) <= 4, `not 4:3 in ${JSON.stringify(viewport)}: ${JSON.stringify(box)}`);
      assert.ok(box.w <= viewport.width && box.h <= viewport.height, `does not fit ${JSON.stringify(viewport)}`);
      assert.strictEqual(box.rendering, 'pixelated');
    }
    const icon = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=icon]').href)).status);
    assert.strictEqual(icon, 200, 'the favicon is missing');
    const before = await page.evaluate(() => Module.framesDrawn);
    await H.waitFrames(page, before + 10);
    assert.deepStrictEqual(h.warnings, [], 'the page warned');
  },

  async 'court matches the desktop picture'(h) {
    assert.ok(fs.existsSync(H.NATIVE_TRACE), `no desktop trace tool at ${H.NATIVE_TRACE} (build the desktop tree)`);
    const page = await h.newPage({beforeLoad: frozenClock});
    await page.goto(h.url);
    await page.waitForFunction(() => window.Module && Module.calledRun && Module._parvona_probe(5) === 1);
    await sleep(300);
    // The clock stands: passes run, no tick is due, nothing is drawn.
    assert.strictEqual(await page.evaluate(() => Module.framesDrawn || 0), 0, 'a pass without a tick drew');
    const ticks = 200;
    await page.evaluate((ms) => window.parvonaTestAdvanceClock(ms), ticks * 10);
    await H.waitFrames(page, 1);
    await page.evaluate(() => window.parvonaTestAdvanceClock(5));
    await sleep(300);
    assert.strictEqual(await page.evaluate(() => Module.framesDrawn), 1, 'half a tick drew a picture');
    const web = await H.canvasPixels(page);

    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-shot-'));
    try {
      const shot = path.join(dir, 'court.bmp');
      execFileSync(H.NATIVE_TRACE, ['-C', H.ROOT, '--ticks', String(ticks), '--ticks-per-pass', String(ticks),
        '--shot', `${ticks}:${shot}`], {env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'},
        stdio: ['ignore', 'ignore', 'inherit']});
      const native = H.readBmp24(shot);
      assert.strictEqual(native.width * native.height * 4, web.length);
      let worst = null, off = 0;
      for (let i = 0; i < web.length; i += 4) {
        const d = [0, 1, 2].map((c) => Math.abs(web[i + c] - native.rgba[i + c]));
        if (d[0] > 7 || d[1] > 3 || d[2] > 7) {
          off++;
          if (!worst) worst = {x: (i / 4) % 640, y: Math.floor(i / 4 / 640), web: [...web.slice(i, i + 3)], native: [...native.rgba.slice(i, i + 3)]};
        }
      }
      assert.strictEqual(off, 0, `${off} pixels differ by more than 16-bit rounding; first ${JSON.stringify(worst)}`);
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  },

  async 'keys move player 1 only while the court has the focus'(h) {
    const page = await H.openGame(h);
    const x0 = await H.probe(page, PROBE.p1x);
    await holdKey(page, 'd', () => H.waitProbe(page, PROBE.p1x, (x) => x >= x0 + 20, 'D did not move player 1 right'));
    await holdKey(page, 'w', () => H.waitProbe(page, PROBE.p1y, (y) => y < GROUND - 10, 'W did not lift player 1'));
    await H.waitProbe(page, PROBE.p1y, (y) => y === GROUND, 'player 1 did not land');
    // The arrows and space never scroll the page while the court has the keys.
    await page.setViewport({width: 800, height: 420});
    await page.evaluate(() => window.scrollTo(0, 0));
    for (const key of ['ArrowDown', 'ArrowDown', 'PageDown', 'Space', 'ArrowDown']) await page.keyboard.press(key);
    await sleep(100);
    assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'a key scrolled the page');
    // Focus elsewhere on the page: keys are the page's, not the game's.
    await page.focus('#fullscreen');
    assert.strictEqual(await page.evaluate(() => document.getElementById('focus-note').hidden), false);
    const x1 = await H.probe(page, PROBE.p1x);
    await holdKey(page, 'a', () => sleep(400));
    assert.strictEqual(await H.probe(page, PROBE.p1x), x1, 'A reached the game without focus');
  },

  async 'M switches to the night court, where the arrows move player 2'(h) {
    const page = await H.openGame(h);
    const dayCourt = H.readBmp24(path.join(H.ROOT, 'data', 'fondoA.bmp'));
    const nightCourt = H.readBmp24(path.join(H.ROOT, 'data', 'fondoB.bmp'));
    assert.ok(H.shareWithin565(dayCourt.rgba, await H.canvasPixels(page)) > 0.8, 'the day court is not drawn');
    await page.keyboard.press('m');
    await H.waitProbe(page, PROBE.mode, (m) => m === 1, 'M did not switch to TwoPlayer');
    await H.waitFrames(page, (await page.evaluate(() => Module.framesDrawn)) + 3);
    const picture = await H.canvasPixels(page);
    assert.ok(H.shareWithin565(nightCourt.rgba, picture) > 0.8, 'the night court is not drawn');
    assert.ok(H.shareWithin565(dayCourt.rgba, picture) < 0.5, 'the day court is still drawn');
    const x0 = await H.probe(page, PROBE.p2x);
    await holdKey(page, 'ArrowLeft', () => H.waitProbe(page, PROBE.p2x, (x) => x <= x0 - 20, 'Left did not move player 2'));
    await holdKey(page, 'ArrowUp', () => H.waitProbe(page, PROBE.p2y, (y) => y < GROUND - 10, 'Up did not lift player 2'));
    // The page's own button switches back.
    await page.click('#mode');
    await H.waitProbe(page, PROBE.mode, (m) => m === 0, 'the Switch mode button did not switch back');
  },

  async 'the start sound plays, from the first key on'(h) {
    const page = await h.newPage({beforeLoad: recordSounds});
    await page.goto(h.url);
    await H.waitFrames(page, 10);
    // Before any key or click the browser holds sound back, and the page says so.
    const noteShown = () => page.evaluate(() => !document.getElementById('sound-note').hidden);
    assert.strictEqual(await noteShown(), true, 'the page does not say that sound waits for a key');
    assert.deepStrictEqual(await page.evaluate(() => window.parvonaTestSounds), [], 'a sound started before any key');
    await page.keyboard.press('Shift');
    const start = wavSeconds(path.join(H.ROOT, 'data', 'comienzo.wav'));
    await page.waitForFunction((s) => window.parvonaTestSounds.some((d) => Math.abs(d - s) < 0.005), {timeout: 10000}, start);
    await page.waitForFunction(() => Module.audioContext.state === 'running', {timeout: 5000});
    await page.waitForFunction(() => document.getElementById('sound-note').hidden, {timeout: 5000});
    // The volume keys (= is keyCode 187 in Chrome) reach the game: no error, game runs on.
    for (const key of ['Equal', 'Minus', 'NumpadAdd', 'NumpadSubtract']) await page.keyboard.press(key);
    assert.strictEqual(await H.probe(page, PROBE.running), 1);
  },

  async 'Escape asks first, then Escape or Enter ends the game and any other key goes back'(h) {
    const page = await H.openGame(h);
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    const asking = () => page.evaluate(() => !document.getElementById('escape-ask').hidden);
    const frames = () => page.evaluate(() => Module.framesDrawn);
    // Escape: the question, over a court that runs on.
    await page.keyboard.press('Escape');
    assert.strictEqual(await asking(), true, 'Escape did not ask');
    assert.ok((await page.$eval('#escape-ask', (e) => e.innerText)).includes('Escape again ends the game'));
    await H.waitFrames(page, (await frames()) + 10);
    assert.strictEqual(await H.probe(page, PROBE.running), 1, 'the first Escape ended the game');
    // Any other key closes it and does not reach the game, not even while held.
    const x0 = await H.probe(page, PROBE.p1x);
    await holdKey(page, 'd', async () => {
      await sleep(400);
      assert.strictEqual(await asking(), false, 'D did not close the question');
      assert.strictEqual(await H.probe(page, PROBE.p1x), x0, 'the key that closed the question moved player 1');
    });
    await holdKey(page, 'd', () => H.waitProbe(page, PROBE.p1x, (x) => x >= x0 + 20, 'D did not work after the question'));
    // Escape held down: its repeats are not the second Escape.
    await page.keyboard.down('Escape');
    await page.keyboard.down('Escape');
    await page.keyboard.down('Escape');
    await sleep(200);
    await page.keyboard.up('Escape');
    assert.strictEqual(await asking(), true, 'the question went with a held Escape');
    assert.strictEqual(await H.probe(page, PROBE.running), 1, 'a held Escape ended the game');
    // Enter answers it: the game ends and the page says so.
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
    assert.ok((await page.$eval('#ended', (e) => e.innerText)).includes('The game has ended'));
    assert.strictEqual(await asking(), false);
    assert.strictEqual(await H.probe(page, PROBE.running), 0);
    const last = await frames();
    await sleep(300);
    assert.strictEqual(await frames(), last, 'the loop went on after quitting');
    assert.deepStrictEqual(logs, [], 'quitting printed');
    // Start again runs a new game in the same page; there Escape twice ends it.
    await page.evaluate(() => { window.parvonaTestSamePage = true; });
    await page.click('#again');
    await page.waitForFunction(() => window.Module && Module.calledRun && Module._parvona_probe(5) === 1 &&
      document.getElementById('ended').hidden, {timeout: 15000});
    assert.strictEqual(await page.evaluate(() => window.parvonaTestSamePage), true, 'the page reloaded to start again');
    const again = await frames();
    await H.waitFrames(page, again + 5);
    await page.keyboard.press('m');
    await H.waitProbe(page, PROBE.mode, (m) => m === 1, 'the new game does not switch modes');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
    assert.strictEqual(await H.probe(page, PROBE.running), 0, 'Escape twice did not end the game');
  },

  async 'the volume buttons step the volume as the volume keys do'(h) {
    const page = await H.openGame(h);
    assert.strictEqual(await H.probe(page, PROBE.volume), 40, 'the game does not start at volume 40');
    // From 40: down 0, down 0, up 40, up 80, up 120, up 120, down 80.
    const steps = [['#volume-down', 0], ['#volume-down', 0], ['#volume-up', 40], ['#volume-up', 80],
      ['#volume-up', 120], ['#volume-up', 120], ['#volume-down', 80]];
    for (const [button, level] of steps) {
      await page.click(button);
      await H.waitProbe(page, PROBE.volume, (v) => v === level, `${button} did not give ${level}`);
    }
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen', 'the court lost the keys');
  },

  async 'the volume chosen is kept in the browser\'s storage, for both pages'(h) {
    const page = await H.openGame(h);
    const stored = () => page.evaluate(() => localStorage.getItem('parvona-volume'));
    assert.strictEqual(await stored(), null, 'a volume was stored before any key');
    await page.click('#volume-up');
    await H.waitProbe(page, PROBE.volume, (v) => v === 80, 'Vol + did not give 80');
    await page.keyboard.press('Equal');
    await H.waitProbe(page, PROBE.volume, (v) => v === 120, '+ did not give 120');
    assert.strictEqual(await stored(), '120');
    await page.reload({waitUntil: 'load'});
    await H.waitFrames(page, 3);
    assert.strictEqual(await H.probe(page, PROBE.volume), 120, 'the reloaded page forgot the volume');
    await page.keyboard.press('Minus');
    await H.waitProbe(page, PROBE.volume, (v) => v === 80, '- did not give 80');
    // The online page shares it (its master volume is probe 12, with or without a room), once
    // its main() has run.
    const online = await h.newPage();
    await online.goto(`${h.url}online.html`, {waitUntil: 'load'});
    await online.waitForFunction(() => window.Module && Module.calledRun, {timeout: 15000, polling: 20});
    assert.strictEqual(await online.evaluate(() => Module._parvona_online_probe(12)), 80, 'the online page has another volume');
  },

  async 'a damaged or unavailable stored volume gives the start-up levels'(h) {
    // Values a lenient reading would take for a level, and levels the keys never give.
    for (const value of ['80abc', '0x50', '120.5', '1e2', '79', '160', '-40', '', 'loud', '8'.repeat(40)]) {
      const page = await h.newPage();
      await page.goto(h.url, {waitUntil: 'domcontentloaded'});
      await page.evaluate((v) => localStorage.setItem('parvona-volume', v), value);
      await page.reload({waitUntil: 'load'});
      await H.waitFrames(page, 3);
      assert.strictEqual(await H.probe(page, PROBE.volume), 40, `stored "${value}" did not give the start-up volume`);
      await page.close();
    }
    // Storage that throws, as in some private windows: the game starts and the keys still work.
    const page = await h.newPage({beforeLoad: () => {
      Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('refused', 'SecurityError'); }});
    }});
    await page.goto(h.url, {waitUntil: 'load'});
    await H.waitFrames(page, 3);
    assert.strictEqual(await H.probe(page, PROBE.volume), 40);
    await page.click('#volume-down');
    await H.waitProbe(page, PROBE.volume, (v) => v === 0, 'Vol - did not give 0 without storage');
  },

  async 'the page at desktop and phone sizes'(h) {
    const rectOf = (page, selector) => page.$eval(selector, (e) => {
      const r = e.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
    });
    const inView = (r, v) => r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= v.width + 0.5 &&
      r.bottom <= v.height + 0.5;
    const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
      b.top < a.bottom - 0.5;
    // Desktop windows: the line of help is in view without scrolling, with the court and the buttons.
    for (const viewport of [{width: 1280, height: 720}, {width: 1366, height: 768}, {width: 1920, height: 1080}]) {
      const why = `at ${viewport.width}x${viewport.height}`;
      const page = await H.openGame(h, {viewport});
      const line = await page.$eval('#keys-line', (e) => e.innerText);
      for (const words of ['A/D move', 'W jump', 'head the ball to serve', 'M two players']) {
        assert.ok(line.includes(words), `the line of help does not say "${words}"`);
      }
      assert.ok(inView(await rectOf(page, '#keys-line'), viewport), `the line of help is not in view ${why}`);
      const court = await rectOf(page, '#screen');
      assert.ok(inView(court, viewport), `the court is not wholly in view ${why}`);
      assert.ok(court.height >= viewport.height * 0.75, `the court is only ${court.height} px high ${why}`);
      for (const b of ['#mode', '#fullscreen', '#volume-up', '#volume-down']) {
        assert.ok(inView(await rectOf(page, b), viewport), `${b} is not in view ${why}`);
      }
      assert.strictEqual(await page.evaluate(() => document.getElementById('touch').hidden), true, `touch buttons ${why}`);
      await page.close();
    }
    // Phones: no button over the court; player 1's below it standing, beside it lying.
    const devices = H.loadPuppeteer().KnownDevices;
    for (const [name, where] of [['iPhone 13', 'below'], ['iPhone 13 landscape', 'beside']]) {
      const device = devices[name];
      const viewport = device.viewport;
      const why = `on ${name} (${viewport.width}x${viewport.height})`;
      const page = await H.openGame(h, {emulate: device});
      assert.strictEqual(await page.evaluate(() => document.getElementById('touch').hidden), false, `no touch buttons ${why}`);
      const court = await rectOf(page, '#screen');
      assert.ok(inView(court, viewport), `the court is not wholly in view ${why}`);
      assert.ok(court.width >= viewport.width * 0.5, `the court is only ${court.width} px wide ${why}`);
      const buttons = await page.$$eval('button', (list) => list.filter((e) => e.offsetParent !== null).map((e) => {
        const r = e.getBoundingClientRect();
        return {id: e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
          fits: e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight};
      }));
      for (const b of buttons) {
        assert.ok(!overlap(b, court), `#${b.id} lies over the court ${why}: ${JSON.stringify(b)}`);
        assert.ok(b.fits, `#${b.id}'s text does not fit it ${why}`);
      }
      const byId = Object.fromEntries(buttons.map((b) => [b.id, b]));
      for (const id of ['touch-left', 'touch-right', 'touch-jump', 'mode', 'fullscreen', 'volume-up', 'volume-down']) {
        assert.ok(byId[id] && inView(byId[id], viewport), `#${id} is not in view ${why}`);
      }
      for (const id of ['touch-left', 'touch-right', 'touch-jump']) {
        const b = byId[id];
        assert.ok(b.width >= 44 && b.height >= 44, `#${id} is too small for a finger ${why}`);
        if (where === 'below') assert.ok(b.top >= court.bottom, `#${id} is not below the court ${why}`);
      }
      if (where === 'beside') {
        assert.ok(byId['touch-left'].right <= court.left && byId['touch-right'].right <= court.left,
          `the walking buttons are not left of the court ${why}`);
        assert.ok(byId['touch-jump'].left >= court.right, `Jump is not right of the court ${why}`);
      }
      await page.close();
    }
  },

  async 'a game pad moves player 1 and neither quits nor switches'(h) {
    const page = await H.openGame(h, {beforeLoad: H.fakePads});
    const pad = await page.evaluate(() => window.parvonaTestAddPad());
    const x0 = await H.probe(page, PROBE.p1x);
    await page.evaluate((p) => window.parvonaTestPadButton(p, 15, true), pad);  // d-pad right
    await H.waitProbe(page, PROBE.p1x, (x) => x >= x0 + 20, 'd-pad right did not move player 1');
    await page.evaluate((p) => window.parvonaTestPadButton(p, 15, false), pad);
    const x1 = await H.probe(page, PROBE.p1x);
    await page.evaluate((p) => window.parvonaTestPadAxis(p, 0, -1), pad);  // left stick left
    await H.waitProbe(page, PROBE.p1x, (x) => x <= x1 - 20, 'the left stick did not move player 1');
    await page.evaluate((p) => window.parvonaTestPadAxis(p, 0, 0), pad);
    await page.evaluate((p) => window.parvonaTestPadButton(p, 0, true), pad);  // bottom face button
    await H.waitProbe(page, PROBE.p1y, (y) => y < GROUND - 10, 'the bottom button did not lift player 1');
    await page.evaluate((p) => window.parvonaTestPadButton(p, 0, false), pad);
    // Every other button, pressed and released: still running, still against the CPU.
    for (let b = 1; b < 17; b++) {
      if (b === 14 || b === 15) continue;
      await page.evaluate((p, n) => window.parvonaTestPadButton(p, n, true), pad, b);
      await sleep(40);
      await page.evaluate((p, n) => window.parvonaTestPadButton(p, n, false), pad, b);
      await sleep(40);
    }
    assert.strictEqual(await H.probe(page, PROBE.running), 1, 'a pad button quit');
    assert.strictEqual(await H.probe(page, PROBE.mode), 0, 'a pad button switched modes');
    // A second pad drives player 2 in TwoPlayer.
    const second = await page.evaluate(() => window.parvonaTestAddPad());
    await page.keyboard.press('m');
    await H.waitProbe(page, PROBE.mode, (m) => m === 1, 'M did not switch');
    const x2 = await H.probe(page, PROBE.p2x);
    await page.evaluate((p) => window.parvonaTestPadButton(p, 14, true), second);  // d-pad left
    await H.waitProbe(page, PROBE.p2x, (x) => x <= x2 - 20, 'the second pad did not move player 2');
  },

  async 'any of a pad\'s first four buttons makes player 1 jump, as on the desktop'(h) {
    const page = await H.openGame(h, {beforeLoad: H.fakePads});
    const pad = await page.evaluate(() => window.parvonaTestAddPad());
    for (const b of [2, 1, 3]) {
      await H.waitProbe(page, PROBE.p1y, (y) => y === GROUND, 'player 1 did not land');
      await page.evaluate((p, n) => window.parvonaTestPadButton(p, n, true), pad, b);
      await H.waitProbe(page, PROBE.p1y, (y) => y < GROUND - 10, `button ${b} did not lift player 1`);
      await page.evaluate((p, n) => window.parvonaTestPadButton(p, n, false), pad, b);
    }
    // Past the first four, a button does not jump.
    await H.waitProbe(page, PROBE.p1y, (y) => y === GROUND, 'player 1 did not land');
    await page.evaluate((p) => window.parvonaTestPadButton(p, 4, true), pad);
    await sleep(300);
    assert.strictEqual(await H.probe(page, PROBE.p1y), GROUND, 'button 4 lifted player 1');
  },

  async 'touch buttons on a phone move player 1 and make it jump'(h) {
    const phone = H.loadPuppeteer().KnownDevices['iPhone 13'];
    const page = await H.openGame(h, {emulate: phone});
    assert.strictEqual(await page.evaluate(() => document.getElementById('touch').hidden), false, 'no touch buttons');
    const centre = async (selector) => {
      const box = await (await page.$(selector)).boundingBox();
      return {x: box.x + box.width / 2, y: box.y + box.height / 2};
    };
    const right = await centre('#touch-right'), jump = await centre('#touch-jump');
    const client = await page.target().createCDPSession();
    const touches = (type, points) => client.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p, i) => ({x: p.x, y: p.y, id: i + 1})),
    });
    const x0 = await H.probe(page, PROBE.p1x);
    await touches('touchStart', [right]);
    await H.waitProbe(page, PROBE.p1x, (x) => x >= x0 + 20, 'the right button did not move player 1');
    const x1 = await H.probe(page, PROBE.p1x);
    await touches('touchStart', [right, jump]);  // a second finger, the first still down
    await H.waitProbe(page, PROBE.p1y, (y) => y < GROUND - 10, 'the jump button did not lift player 1');
    assert.ok((await H.probe(page, PROBE.p1x)) > x1, 'player 1 stopped walking when the second finger came');
    await touches('touchEnd', []);
    await H.waitProbe(page, PROBE.p1y, (y) => y === GROUND, 'player 1 did not land');
    const x2 = await H.probe(page, PROBE.p1x);
    await sleep(300);
    assert.strictEqual(await H.probe(page, PROBE.p1x), x2, 'player 1 walked on after the fingers lifted');
    assert.strictEqual(await page.evaluate(() => window.scrollY), 0, 'touching scrolled the page');
  },
};

CASES['Play online shows where parvona-server serves the site, not from the site\'s zip alone'] = async (h) => {
  // Here, as parvona-server serves it, online.html is beside the page.
  const page = await H.openGame(h);
  await page.waitForSelector('#play-online:not([hidden])', {timeout: 10000});
  // The zip on a plain web host: no online page, so no link to it.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-zip-'));
  try {
    execFileSync('cmake', ['-E', 'tar', 'xf', path.join(H.SITE, 'parvona-web.zip')], {cwd: dir});
    assert.ok(!fs.existsSync(path.join(dir, 'online.html')), 'the zip holds the online page');
    const zip = await H.openBrowser({site: dir});
    try {
      const zipPage = await H.openGame(zip);
      await zipPage.waitForFunction(() => window.parvonaOnlineLooked === true, {timeout: 10000});
      assert.strictEqual(await zipPage.evaluate(() => document.getElementById('play-online').hidden), true,
                         'the zip\'s page offers online play');
      // Its one failed request is that look for the online page.
      const others = zip.problems.filter((p) => !/\/online\.html\b/.test(p) && !/status of 404/.test(p));
      assert.deepStrictEqual(others, [], 'the zip\'s page had other errors');
    } finally {
      await zip.close();
    }
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
};

async function run(name) {
  const test = CASES[name];
  if (!test) {
    console.error(`unknown case "${name}"; --list shows the cases`);
    return 2;
  }
  const h = await H.openBrowser();
  try {
    await test(h);
    assert.deepStrictEqual(h.problems, [], 'the page had errors or failed requests');
    console.log(`passed: ${name}`);
    if (h.warnings.length) console.log(`(the page's console warnings: ${JSON.stringify(h.warnings)})`);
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
    console.error('usage: node tests/web/browser.js --list | NAME');
    process.exitCode = 2;
  } else {
    run(arg).then((status) => { process.exitCode = status; });
  }
}
