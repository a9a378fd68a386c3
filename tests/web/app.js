// The page as an installable app in headless Chromium: its manifest and icons, play with the
// network cut after one visit, a new build's cache taking over, the online page from the network.
//   node tests/web/app.js --list     the case names
//   node tests/web/app.js NAME       runs one case; exit status 0 when it passed
'use strict';
const assert = require('assert');
const {execFileSync, spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const H = require('./harness.js');

const {PROBE} = H;
const NATIVE = process.env.PARVONA_NATIVE_BUILD || path.join(H.ROOT, 'build');

// Width and height from a PNG's IHDR chunk.
function pngSize(bytes) {
  const b = Buffer.from(bytes);
  assert.ok(b.length > 24 && b.toString('latin1', 1, 4) === 'PNG' && b.toString('latin1', 12, 16) === 'IHDR', 'not a PNG');
  return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
}

// Waits until the site's service worker is active for this page's scope; resolves to the cache names.
async function waitWorker(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && registration.active.state === 'activated';
  }, {timeout: 20000, polling: 50});
  return page.evaluate(() => caches.keys());
}

// The version sw.js was written with.
function workerVersion(site) {
  return /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

// A copy of the built site that the case may change; rebuild() writes its sw.js again as the build does.
function copySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-site-'));
  for (const name of fs.readdirSync(H.SITE)) {
    if (fs.statSync(path.join(H.SITE, name)).isFile()) fs.copyFileSync(path.join(H.SITE, name), path.join(dir, name));
  }
  const text = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const list = (name) => JSON.parse(new RegExp(`const ${name} = (\\[.*\\]);`).exec(text)[1]).join(',');
  return {
    dir,
    rebuild() {
      execFileSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${path.join(H.ROOT, 'web', 'page', 'sw.js.in')}`,
        `-DGAME=${list('GAME')}`, `-DONLINE=${list('ONLINE')}`, '-P', path.join(H.ROOT, 'web', 'page', 'sw.cmake')],
      {stdio: ['ignore', 'ignore', 'inherit']});
    },
    remove() { fs.rmSync(dir, {recursive: true, force: true}); },
  };
}

async function withCopy(fn) {
  const copy = copySite();
  try {
    const h = await H.openBrowser({site: copy.dir});
    try {
      await fn(h, copy);
      assert.deepStrictEqual(h.problems, [], 'the pages had errors or failed requests');
    } finally {
      await h.close();
    }
  } finally {
    copy.remove();
  }
}

const CASES = {
  async 'the manifest and its icons make the page installable'(h) {
    const page = await H.openGame(h);
    await waitWorker(page);
    const manifestUrl = await page.$eval('link[rel=manifest]', (e) => e.href);
    const manifest = await page.evaluate(async (u) => (await fetch(u)).json(), manifestUrl);
    assert.strictEqual(manifest.name, 'Parvona');
    assert.strictEqual(manifest.start_url, '.');
    assert.strictEqual(manifest.display, 'fullscreen');
    assert.strictEqual(manifest.orientation, 'landscape');
    const purposes = new Set();
    for (const icon of manifest.icons) {
      const bytes = await page.evaluate(async (u) => Array.from(new Uint8Array(await (await fetch(u)).arrayBuffer())),
                                        new URL(icon.src, manifestUrl).href);
      assert.strictEqual(pngSize(bytes), icon.sizes, `${icon.src} is not ${icon.sizes}`);
      assert.strictEqual(icon.type, 'image/png');
      purposes.add(`${icon.purpose} ${icon.sizes}`);
    }
    for (const want of ['any 192x192', 'any 512x512', 'maskable 512x512']) {
      assert.ok(purposes.has(want), `no ${want} icon`);
    }
    // Both pages name the manifest, the colour and the home-screen icon.
    for (const url of [h.url, `${h.url}online.html`]) {
      const other = await h.newPage();
      await other.goto(url, {waitUntil: 'domcontentloaded'});
      assert.strictEqual(await other.$eval('link[rel=manifest]', (e) => e.href), manifestUrl, url);
      assert.strictEqual(await other.$eval('meta[name=theme-color]', (e) => e.content), manifest.theme_color, url);
      const touchIcon = await other.$eval('link[rel=apple-touch-icon]', (e) => e.href);
      assert.strictEqual(await other.evaluate(async (u) => (await fetch(u)).status, touchIcon), 200, url);
      await other.close();
    }
    // Chromium's own reading of it.
    const cdp = await page.target().createCDPSession();
    const parsed = await cdp.send('Page.getAppManifest');
    assert.deepStrictEqual(parsed.errors, [], 'Chromium found errors in the manifest');
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors, [], 'Chromium does not find the page installable');
  },

  async 'after one visit the page starts and plays with the network cut'(h) {
    const first = await H.openGame(h);
    assert.deepStrictEqual(await waitWorker(first), [`parvona-${workerVersion(H.SITE)}`]);
    await first.close();
    // No network at all: the server is gone, and the browser is offline too.
    await new Promise((resolve) => { h.server.close(resolve); h.server.closeAllConnections(); });
    const page = await h.newPage();
    await page.setOfflineMode(true);
    await page.goto(h.url, {waitUntil: 'load'});
    await H.waitFrames(page, 3);
    const x0 = await H.probe(page, PROBE.p1x);
    await page.keyboard.down('d');
    await H.waitProbe(page, PROBE.p1x, (x) => x >= x0 + 20, 'D did not move player 1 offline');
    await page.keyboard.up('d');
    const frames = await page.evaluate(() => Module.framesDrawn);
    await H.waitFrames(page, frames + 10);
    // The online page opens from the copy too, and says what it lacks.
    const online = await h.newPage();
    await online.setOfflineMode(true);
    await online.goto(`${h.url}online.html`, {waitUntil: 'load'});
    await online.waitForFunction(() => /needs the network/.test(document.getElementById('online-state').textContent),
                                 {timeout: 10000});
  },

  async 'a new build\'s cache replaces the old one, and no page mixes the two'() {
    await withCopy(async (h, copy) => {
      const before = workerVersion(copy.dir);
      const first = await H.openGame(h);
      assert.deepStrictEqual(await waitWorker(first), [`parvona-${before}`]);
      await first.close();
      // One file changes: the build gives a new version.
      fs.appendFileSync(path.join(copy.dir, 'page.css'), '\n/* the next build */\n');
      copy.rebuild();
      const after = workerVersion(copy.dir);
      assert.notStrictEqual(after, before, 'a changed file left the version as it was');
      const cssOf = (page) => page.evaluate(async () => (await fetch('page.css')).text());
      // The next visit still runs the old build whole, while the new one installs beside it.
      const second = await H.openGame(h);
      assert.ok(!(await cssOf(second)).includes('the next build'), 'a page of the old build got a new file');
      await second.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await second.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration.waiting && registration.waiting.state === 'installed';
      }, {timeout: 20000, polling: 50});
      assert.ok(!(await cssOf(second)).includes('the next build'), 'the old build\'s page got a new file');
      await second.close();
      // With no page left on the old build, the new one serves, from its own cache only.
      const third = await H.openGame(h);
      await third.waitForFunction(async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]),
                                  {timeout: 10000}, `parvona-${after}`);
      assert.ok(await third.evaluate(() => navigator.serviceWorker.controller !== null), 'the page has no worker');
      assert.ok((await cssOf(third)).includes('the next build'), 'the new build\'s page got an old file');
    });
  },

  async 'the online page comes from the network while online, the game\'s page from the cache'() {
    await withCopy(async (h, copy) => {
      const first = await H.openGame(h);
      await waitWorker(first);
      await first.close();
      const online = await h.newPage();
      await online.goto(`${h.url}online.html`, {waitUntil: 'load'});
      assert.strictEqual(await online.title(), 'Parvona online');
      await online.close();
      // The server's copy changes, with no new build.
      for (const [name, title] of [['online.html', 'Parvona online'], ['index.html', 'Parvona']]) {
        const file = path.join(copy.dir, name);
        fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(`<title>${title}</title>`, `<title>${title} changed</title>`));
      }
      const again = await h.newPage();
      await again.goto(`${h.url}online.html`, {waitUntil: 'load'});
      assert.strictEqual(await again.title(), 'Parvona online changed', 'the online page came from the cache');
      assert.ok(await again.evaluate(() => navigator.serviceWorker.controller !== null), 'no worker controls the page');
      const game = await H.openGame(h);
      assert.strictEqual(await game.title(), 'Parvona', 'the game\'s page did not come from the cache');
      // The server's own paths never go through the worker, whatever they hold.
      fs.mkdirSync(path.join(copy.dir, 'replays'));
      fs.writeFileSync(path.join(copy.dir, 'replays', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'), 'a replay');
      fs.writeFileSync(path.join(copy.dir, 'healthz'), 'ok');
      for (const [name, worker] of [['page.css', true], ['replays/ABCDEFGHIJKLMNOPQRSTUVWXYZ', false], ['healthz', false]]) {
        const [response] = await Promise.all([game.waitForResponse((r) => r.url() === `${h.url}${name}`),
          game.evaluate((u) => fetch(u).then((r) => r.text()), name)]);
        assert.strictEqual(response.fromServiceWorker(), worker, `${name}: from the worker ${response.fromServiceWorker()}`);
      }
    });
  },
};

// The site as parvona-server serves it, on a free port of 127.0.0.1; stop() ends it.
async function startServer() {
  const port = await new Promise((resolve, reject) => {
    const probe = net.createServer().once('error', reject).listen(0, '127.0.0.1', () => {
      const {port: free} = probe.address();
      probe.close(() => resolve(free));
    });
  });
  const child = spawn(path.join(NATIVE, 'parvona-server'), ['--bind', '127.0.0.1', '--port', String(port), '--site', H.SITE],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  let log = '';
  child.stdout.on('data', (d) => { log += d; });
  child.stderr.on('data', (d) => { log += d; });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  await Promise.race([new Promise((resolve) => {
    const look = () => (log.includes('listening on') ? resolve() : setTimeout(look, 20));
    look();
  }), exited.then(() => { throw new Error(`parvona-server exited: ${log}`); })]);
  return {url: `http://127.0.0.1:${port}/`, stop: () => { child.kill(); return exited; }};
}

CASES['served by parvona-server, the page is installable and starts with the server gone'] = async () => {
  assert.ok(fs.existsSync(path.join(NATIVE, 'parvona-server')), `no parvona-server in ${NATIVE} (build the desktop tree)`);
  const server = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-chromium-'));
  let browser;
  try {
    browser = await H.loadPuppeteer().launch({executablePath: H.CHROMIUM, headless: true, userDataDir: profile,
                                               args: H.CHROMIUM_ARGS});
    const problems = [];
    const open = async (offline) => {
      const page = await browser.newPage();
      await page.setViewport({width: 1024, height: 800});
      page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
      page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
      if (offline) await page.setOfflineMode(true);
      await page.goto(server.url, {waitUntil: 'load'});
      await H.waitFrames(page, 3);
      return page;
    };
    const first = await open(false);
    assert.deepStrictEqual(await waitWorker(first), [`parvona-${workerVersion(H.SITE)}`]);
    const cdp = await first.target().createCDPSession();
    assert.deepStrictEqual((await cdp.send('Page.getAppManifest')).errors, [], 'Chromium found errors in the manifest');
    assert.deepStrictEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, [],
                           'Chromium does not find the page installable');
    await first.close();
    await server.stop();
    const page = await open(true);
    const x0 = await H.probe(page, PROBE.p1x);
    await page.keyboard.down('d');
    await H.waitProbe(page, PROBE.p1x, (x) => x >= x0 + 20, 'D did not move player 1 offline');
    await page.keyboard.up('d');
    assert.deepStrictEqual(problems, [], 'the page had errors');
  } finally {
    if (browser) await browser.close().catch(() => {});
    await server.stop();
    fs.rmSync(profile, {recursive: true, force: true});
  }
};

async function run(name) {
  const test = CASES[name];
  if (!test) {
    console.error(`unknown case "${name}"; --list shows the cases`);
    return 2;
  }
  // The cases with a copy of the site start their own browser.
  const h = test.length ? await H.openBrowser() : null;
  try {
    await test(h);
    if (h) assert.deepStrictEqual(h.problems, [], 'the page had errors or failed requests');
    console.log(`passed: ${name}`);
    return 0;
  } catch (e) {
    console.error(`FAILED: ${name}\n${e.stack || e}`);
    if (h && h.problems.length) console.error(`the page's problems: ${JSON.stringify(h.problems, null, 1)}`);
    return 1;
  } finally {
    if (h) await h.close();
  }
}

if (require.main === module) {
  const arg = process.argv[2];
  if (arg === '--list') {
    console.log(Object.keys(CASES).join('\n'));
  } else if (!arg) {
    console.error('usage: node tests/web/app.js --list | NAME');
    process.exitCode = 2;
  } else {
    run(arg).then((status) => { process.exitCode = status; });
  }
}
