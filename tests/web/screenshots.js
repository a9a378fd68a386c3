// The page's pictures for docs/web.md, taken in headless Chromium as the browser tests see it:
//   node tests/web/screenshots.js [DIR]   (default docs/images; needs build-web/, scripts/web-build)
// A desktop window of 1280x720 and a phone standing (390x844) and lying (844x390), two
// seconds into the first match.
'use strict';
const path = require('path');
const H = require('./harness.js');

const SHOTS = [
  {file: 'web-1280x720.png', options: {viewport: {width: 1280, height: 720}}},
  {file: 'web-390x844.png', device: 'iPhone 13'},
  {file: 'web-844x390.png', device: 'iPhone 13 landscape'},
];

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
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exitCode = 1;
});
