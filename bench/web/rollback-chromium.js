// Runs bench/web/rollback.html (built into DIR by scripts/bench-web-rollback) in headless
// Chromium, served from 127.0.0.1, and prints what the page's benchmark printed.
//   node bench/web/rollback-chromium.js DIR/rollback.html [ROUNDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const H = require('../../tests/web/harness.js');
const {serve} = require('../../web/serve.js');

async function main() {
  const page = process.argv[2];
  const rounds = process.argv[3] || '41';
  if (!page || !fs.existsSync(page)) throw new Error(`no benchmark page at ${page}: build it with scripts/bench-web-rollback --chromium`);
  const puppeteer = H.loadPuppeteer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-chromium-'));
  const {server, url} = await serve(path.dirname(page));
  let browser;
  try {
    browser = await puppeteer.launch({executablePath: H.CHROMIUM, headless: true, userDataDir: profile, args: H.CHROMIUM_ARGS});
    const tab = await browser.newPage();
    const problems = [];
    tab.on('pageerror', (e) => problems.push(e.message));
    await tab.goto(`${url}${path.basename(page)}?rounds=${encodeURIComponent(rounds)}`);
    tab.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    try {
      await tab.waitForFunction(() => window.benchStatus !== undefined, {timeout: 600000, polling: 500});
    } catch (e) {
      const text = await tab.evaluate(() => document.body.innerText).catch(() => '');
      throw new Error(`the page did not finish (${e.message}): ${problems.join('; ')} ${text}`);
    }
    const status = await tab.evaluate(() => window.benchStatus);
    const text = await tab.evaluate(() => document.getElementById('out').textContent);
    process.stdout.write(text);
    if (problems.length) throw new Error(`the page failed: ${problems.join('; ')}`);
    if (status !== 0) throw new Error(`the page's benchmark ended with status ${status}`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((e) => {
  console.error(`parvona: ${e.message}`);
  process.exit(1);
});
