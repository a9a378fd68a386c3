// The page's pictures for docs/web.md, taken in headless Chromium as the browser tests see it:
//   node tests/web/screenshots.js [DIR]   (default docs/images; needs build-web/, scripts/web-build)
// A desktop window of 1280x720 and a phone standing (390x844) and lying (844x390), two
// seconds into the first match; and the page as started from a phone's home screen, in an app
// window (display-mode standalone, checked in the page) at the phone's size lying, under an
// Xvfb of its own.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const H = require('./harness.js');
const {serve} = require('../../web/serve.js');

const SHOTS = [
  {file: 'web-1280x720.png', options: {viewport: {width: 1280, height: 720}}},
  {file: 'web-390x844.png', device: 'iPhone 13'},
  {file: 'web-844x390.png', device: 'iPhone 13 landscape'},
];

// An X server of its own for a Chromium with windows (under Xvfb the tests need no screen).
async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp', '-noreset'],
                      {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    let timer;
    const display = await new Promise((resolve, reject) => {
      let text = '';
      child.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) resolve(`:${text.trim()}`);
      });
      exited.then(() => reject(new Error('Xvfb exited (is it installed? apt-get install xvfb)')));
      timer = setTimeout(() => reject(new Error('Xvfb gave no display in 10 s')), 10000);
    }).finally(() => clearTimeout(timer));
    return {display, stop: () => { child.kill(); return exited; }};
  } catch (e) {
    child.kill();
    throw e;
  }
}

// The page as started from a phone's home screen: Chromium's app window (--app, what an
// installed site opens in; the page sees display-mode standalone, the manifest's fallback for
// fullscreen) with a phone's screen lying, emulated, and its touch.
async function installedShot(file) {
  const {server, url} = await serve(H.SITE);
  const x = await startXvfb();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-chromium-'));
  const device = H.loadPuppeteer().KnownDevices['iPhone 13 landscape'];
  let browser;
  try {
    browser = await H.loadPuppeteer().launch({
      executablePath: H.CHROMIUM, headless: false, userDataDir: profile, defaultViewport: null,
      env: {...process.env, DISPLAY: x.display},
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check', '--mute-audio',
        `--window-size=${device.viewport.width},${device.viewport.height}`, `--app=${url}`],
    });
    const target = await browser.waitForTarget((t) => t.url().startsWith(url), {timeout: 10000});
    const app = await target.asPage();
    await app.emulate({...device, viewport: {...device.viewport, deviceScaleFactor: 1}});
    await app.reload({waitUntil: 'load'});  // the phone's touch is seen from the start
    const mode = await app.evaluate(() => ['fullscreen', 'standalone', 'minimal-ui', 'browser']
      .find((m) => matchMedia(`(display-mode: ${m})`).matches));
    if (mode !== 'fullscreen' && mode !== 'standalone') throw new Error(`the app window shows display mode ${mode}`);
    await H.waitFrames(app, 120);
    await app.screenshot({path: file});
    console.log(`${file} (display mode ${mode})`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    await x.stop();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

async function main() {
  const dir = path.resolve(process.argv[2] || path.join(H.ROOT, 'docs', 'images'));
  const h = await H.openBrowser();
  try {
    for (const shot of SHOTS) {
      // Phones at one pixel a CSS pixel: the picture has the size the page is laid out at.
      const device = shot.device && H.loadPuppeteer().KnownDevices[shot.device];
      const options = device ? {emulate: {...device, viewport: {...device.viewport, deviceScaleFactor: 1}}} : shot.options;
      const page = await H.openGame(h, options, 120);
      await page.screenshot({path: path.join(dir, shot.file)});
      console.log(path.join(dir, shot.file));
      await page.close();
    }
  } finally {
    await h.close();
  }
  await installedShot(path.join(dir, 'page-installed-phone.png'));
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exitCode = 1;
});
