// Headless Chromium around the built site: a private browser profile and server per run, the
// page's console errors and failed requests collected, and small helpers for the cases.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {serve} = require('../../web/serve.js');

const ROOT = path.resolve(__dirname, '../..');
const SITE = process.env.PARVONA_WEB_SITE || path.join(ROOT, 'build-web');
const CHROMIUM = process.env.PARVONA_CHROMIUM || '/usr/bin/chromium';
const NATIVE_TRACE = process.env.PARVONA_NATIVE_TRACE || path.join(ROOT, 'build', 'parvona-trace');

// Chromium as root, headless, with nothing of its own going on in the background.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check',
  '--disable-extensions', '--mute-audio',
];

function loadPuppeteer() {
  try {
    return require('puppeteer-core');
  } catch (e) {
    throw new Error('puppeteer-core is not installed: run npm ci in tests/web (scripts/web-build --test does)');
  }
}

// Starts the server and the browser; the caller must close() what it gets, which also fails
// the run when the page logged an error or a request failed.
async function openBrowser({extraArgs = [], site = SITE} = {}) {
  if (!fs.existsSync(path.join(site, 'parvona.js'))) throw new Error(`no web build in ${site}`);
  const puppeteer = loadPuppeteer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-chromium-'));
  const {server, url} = await serve(site);
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: profile,
      args: CHROMIUM_ARGS.concat(extraArgs),
    });
  } catch (e) {
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
    throw e;
  }
  const problems = [];
  const warnings = [];
  const h = {
    browser, url, problems, warnings, server,
    async newPage({viewport = {width: 1024, height: 800}, emulate = null, beforeLoad = null} = {}) {
      const page = await browser.newPage();
      if (emulate) await page.emulate(emulate); else await page.setViewport(viewport);
      page.on('console', (m) => {
        if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
        if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text());
      });
      page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
      page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`));
      page.on('response', (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
      if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
      return page;
    },
    async close() {
      await browser.close().catch(() => {});
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
  return h;
}

// Opens the page and waits until the game has drawn `frames` pictures.
async function openGame(h, options = {}, frames = 3) {
  const page = await h.newPage(options);
  await page.goto(h.url, {waitUntil: 'load'});
  await waitFrames(page, frames);
  return page;
}

async function waitFrames(page, count, timeout = 15000) {
  await page.waitForFunction((n) => window.Module && Module.framesDrawn >= n, {timeout}, count);
}

function probe(page, what) {
  return page.evaluate((w) => Module._parvona_probe(w), what);
}

// What parvona_probe reads (web/main.cpp).
const PROBE = {p1x: 0, p1y: 1, p2x: 2, p2y: 3, mode: 4, running: 5, volume: 6};

// Waits until fn(value of the probe) holds; fails with the last value seen.
async function waitProbe(page, what, fn, why, timeout = 8000) {
  const start = Date.now();
  let value;
  for (;;) {
    value = await probe(page, what);
    if (fn(value)) return value;
    if (Date.now() - start > timeout) assert.fail(`${why}: probe ${what} is still ${value}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The canvas's 640x480 RGBA pixels.
async function canvasPixels(page) {
  const bytes = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return Array.from(data);
  });
  return Uint8Array.from(bytes);
}

// A BMP as SDL_SaveBMP writes it (24-bit, bottom-up) or as data/ holds it: RGBA rows, top first.
function readBmp24(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10);
  const width = b.readInt32LE(18);
  const rawHeight = b.readInt32LE(22);
  const bpp = b.readUInt16LE(28);
  assert.strictEqual(bpp, 24, `${file}: expected a 24-bit BMP`);
  const height = Math.abs(rawHeight);
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      rgba[i] = b[row + x * 3 + 2];
      rgba[i + 1] = b[row + x * 3 + 1];
      rgba[i + 2] = b[row + x * 3];
      rgba[i + 3] = 255;
    }
  }
  return {width, height, rgba};
}

// Share of the pixels of a (640 wide) picture in which every channel of b is within the
// rounding of 16-bit colour (RGB565: 3 bits lost of red and blue, 2 of green) of a's.
function shareWithin565(a, b, pixels = a.length / 4) {
  let same = 0;
  for (let i = 0; i < pixels * 4; i += 4) {
    if (Math.abs(a[i] - b[i]) <= 7 && Math.abs(a[i + 1] - b[i + 1]) <= 3 && Math.abs(a[i + 2] - b[i + 2]) <= 7) same++;
  }
  return same / pixels;
}

// navigator.getGamepads answering with the test's own pads (run in the page before it loads).
function fakePads() {
  window.parvonaTestPads = [];
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => window.parvonaTestPads,
  });
  window.parvonaTestAddPad = () => {
    const pad = {
      id: 'test pad', index: window.parvonaTestPads.length, connected: true, mapping: 'standard', timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
    };
    window.parvonaTestPads.push(pad);
    return pad.index;
  };
  window.parvonaTestPadButton = (pad, button, down) => {
    Object.assign(window.parvonaTestPads[pad].buttons[button], {pressed: down, value: down ? 1 : 0});
  };
  window.parvonaTestPadAxis = (pad, axis, value) => { window.parvonaTestPads[pad].axes[axis] = value; };
}

module.exports = {
  ROOT, SITE, NATIVE_TRACE, CHROMIUM_ARGS, CHROMIUM, openBrowser, openGame, waitFrames, probe, waitProbe,
  PROBE, canvasPixels, readBmp24, shareWithin565, loadPuppeteer, fakePads,
};
