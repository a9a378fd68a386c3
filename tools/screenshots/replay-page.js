// Pictures of the replay viewer in the game's page for docs/replays.md, taken in headless
// Chromium as the web tests see it: a made-up replay opened from its #replay= link, paused just
// before a point's end with the held buttons shown.
//   node tools/screenshots/replay-page.js [DIR]   (default docs/images; needs build-web/ and
//                                                 the desktop build's parvona-replaygen)
'use strict';
const fs = require('fs');
const path = require('path');
const H = require('../../tests/web/harness.js');
const R = require('../../tests/web/replay.js');

const SHOTS = [
  {file: 'replay-page.png', options: {viewport: {width: 1280, height: 720}}},
  {file: 'replay-page-phone.png', device: 'iPhone 13', viewport: {width: 390, height: 844}},
];

async function main() {
  const out = path.resolve(process.argv[2] || path.join(H.ROOT, 'docs', 'images'));
  const dir = R.tempDir('replay-shots');
  const name = R.replayName();
  const site = await R.replaySite({[name]: R.makeReplay(dir, 3, 11)});
  const h = await H.openBrowser();
  try {
    for (const shot of SHOTS) {
      // Phones at one pixel a CSS pixel: the picture has the size the page is laid out at.
      const device = shot.device && H.loadPuppeteer().KnownDevices[shot.device];
      const options = device ? {emulate: {...device, viewport: {...device.viewport, ...shot.viewport, deviceScaleFactor: 1}}}
                             : shot.options;
      const page = await h.newPage(options);
      await page.goto(`${site.url}#replay=${name}`, {waitUntil: 'load'});
      await R.waitReplay(page, (s) => s.showing === 1, 'the replay did not open', 20000);
      const tick = await page.evaluate(() => {
        Module._parvona_replay_command(0);   // pause
        Module._parvona_replay_command(13);  // the held buttons
        const mark = Module._parvona_replay_mark(Math.min(4, Module._parvona_replay_probe(14) - 1), 0);
        Module._parvona_replay_seek(mark - 40);
        return mark - 40;
      });
      await R.waitReplay(page, (s) => s.tick === tick && s.paused === 1, 'no picture of the paused tick');
      await new Promise((r) => setTimeout(r, 300));
      await page.screenshot({path: path.join(out, shot.file)});
      console.log(path.join(out, shot.file));
      await page.close();
    }
    if (h.problems.length) throw new Error(`the page had problems: ${JSON.stringify(h.problems)}`);
  } finally {
    await h.close();
    site.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exitCode = 1;
});
