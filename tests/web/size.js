// A first visit's bytes from a host that compresses nothing (python's http.server), for the
// game's page and the online page, each in a fresh profile: what Chromium received for the
// page's requests until the game runs and the network is quiet, at most LIMIT; the game's
// data/ in the page's files equal to the repository's; and the service worker, filling its
// cache after that, gets no file the page loaded a second time.
//   node tests/web/size.js --list     the case names
//   node tests/web/size.js NAME       runs one case; exit status 0 when it passed
'use strict';
const assert = require('assert');
const {spawn} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const H = require('./harness.js');

const LIMIT = 450 * 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer().once('error', reject).listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// python3 -m http.server on the built site; stop() ends it by its process id.
async function pythonServer() {
  const port = await freePort();
  const child = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', H.SITE],
                      {stdio: ['ignore', 'ignore', 'pipe']});
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  let gone = false;
  const exited = new Promise((resolve) => child.once('exit', () => { gone = true; resolve(); }));
  const stop = () => { if (!gone) child.kill(); return exited; };
  for (let tries = 0; ; tries++) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.once('error', () => resolve(false));
    });
    if (up) break;
    if (gone || tries >= 200) {
      await stop();
      throw new Error(`python3 -m http.server did not start: ${log}`);
    }
    await sleep(25);
  }
  return {url: `http://127.0.0.1:${port}/`, stop, log: () => log};
}

// The paths the server answered with 200 (its log: "GET /path HTTP/1.1" 200), in order.
function servedWhole(log) {
  return [...log.matchAll(/"GET (\S+) HTTP\/1\.[01]" 200 /g)].map((m) => m[1]);
}

// data/'s files by their path ("data/..."), as SHA-256 in hex.
function repositoryData() {
  const out = {};
  const walk = (dir, prefix) => {
    for (const name of fs.readdirSync(dir)) {
      const full = path.join(dir, name);
      if (fs.statSync(full).isDirectory()) walk(full, `${prefix}${name}/`);
      else out[`${prefix}${name}`] = crypto.createHash('sha256').update(fs.readFileSync(full)).digest('hex');
    }
  };
  walk(path.join(H.ROOT, 'data'), 'data/');
  return out;
}

// The same, read back from the module's file system in the page.
function pageData(page) {
  return page.evaluate(async () => {
    const FS = Module.FS;
    const out = {};
    const walk = async (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const full = `${dir}/${name}`;
        if (FS.isDir(FS.stat(full).mode)) {
          await walk(full);
        } else {
          const digest = await crypto.subtle.digest('SHA-256', FS.readFile(full));
          out[full] = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
        }
      }
    };
    await walk('data');
    return out;
  });
}

// Opens NAME from the server in a fresh profile and waits until running(page) holds and no
// request has been open for a moment; then check(page, bytes received by URL).
async function firstVisit(server, name, running, check) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-chromium-'));
  let browser;
  try {
    browser = await H.loadPuppeteer().launch({executablePath: H.CHROMIUM, headless: true, userDataDir: profile,
                                               args: H.CHROMIUM_ARGS});
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 800});
    const problems = [];
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    const open = new Map(), received = new Map();
    cdp.on('Network.requestWillBeSent', (e) => open.set(e.requestId, e.request.url));
    cdp.on('Network.loadingFinished', (e) => {
      const url = open.get(e.requestId) || e.requestId;
      received.set(url, (received.get(url) || 0) + e.encodedDataLength);
      open.delete(e.requestId);
    });
    cdp.on('Network.loadingFailed', (e) => {
      problems.push(`request failed: ${open.get(e.requestId)} ${e.errorText}`);
      open.delete(e.requestId);
    });
    await page.goto(server.url + name, {waitUntil: 'load'});
    await page.waitForFunction(running, {timeout: 30000, polling: 50});
    const start = Date.now();
    for (let quietSince = start; Date.now() - quietSince < 500; await sleep(50)) {
      if (open.size) quietSince = Date.now();
      assert.ok(Date.now() - start < 15000, `requests still open: ${[...open.values()].join(', ')}`);
    }
    assert.deepStrictEqual(problems, [], `${name} had errors`);
    await check(page, received);
  } finally {
    if (browser) await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

function visit(name, running) {
  return async () => {
    const server = await pythonServer();
    try {
      await firstVisit(server, name, running, async (page, received) => {
        let total = 0;
        for (const [url, bytes] of [...received].sort((a, b) => b[1] - a[1])) {
          console.log(`${String(bytes).padStart(9)}  ${url.replace(server.url, '')}`);
          total += bytes;
        }
        console.log(`${name}: ${total} bytes (${(total / 1000).toFixed(1)} KB) on a first visit, limit ${LIMIT / 1000} KB`);
        assert.ok(total <= LIMIT, `${name} moved ${total} bytes on a first visit, more than ${LIMIT}`);
        assert.deepStrictEqual(await pageData(page), repositoryData(), 'the page\'s data/ is not the repository\'s');
        await page.waitForFunction(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return registration && registration.active && registration.active.state === 'activated';
        }, {timeout: 20000, polling: 50});
        const whole = servedWhole(server.log());
        const twice = whole.filter((p, i) => whole.indexOf(p) !== i);
        assert.deepStrictEqual(twice, [], 'files sent whole twice on a first visit');
        const bytes = whole.reduce((sum, p) => sum + fs.statSync(path.join(H.SITE, decodeURIComponent(p))).size, 0);
        console.log(`with the service worker's copies: ${whole.length} files, ${(bytes / 1000).toFixed(1)} KB sent whole`);
      });
    } finally {
      await server.stop();
    }
  };
}

const CASES = {
  'index.html on a first visit': visit('index.html', () => window.Module && Module.framesDrawn >= 3),
  'online.html on a first visit': visit('online.html',
                                        () => window.Module && Module.FS && document.getElementById('loading').hidden),
};

async function run(name) {
  const test = CASES[name];
  if (!test) {
    console.error(`unknown case "${name}"; --list shows the cases`);
    return 2;
  }
  try {
    await test();
    console.log(`ok: ${name}`);
    return 0;
  } catch (e) {
    console.error(`FAILED: ${name}\n${e.stack || e}`);
    return 1;
  }
}

if (process.argv[2] === '--list') {
  console.log(Object.keys(CASES).join('\n'));
} else {
  run(process.argv[2]).then((code) => { process.exitCode = code; });
}
