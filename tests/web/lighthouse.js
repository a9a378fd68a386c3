// Lighthouse (npm lighthouse 12) on the site served from 127.0.0.1: the audit itself, shared with
// scripts/lighthouse (which measures performance), and the web tests of the other categories.
//   node tests/web/lighthouse.js --list     the case names
//   node tests/web/lighthouse.js NAME       runs one case; exit status 0 when it passed
// Performance is never asserted here: it depends on the machine's load (scripts/lighthouse).
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const H = require('./harness.js');
const {serve} = require('../../web/serve.js');

// The least score of each category a case accepts (Lighthouse's scores, 0 to 100).
const FLOORS = {'accessibility': 95, 'best-practices': 95, 'seo': 90};
const PAGES = ['index.html', 'online.html'];

// One Lighthouse run on url in a Chromium of its own (a fresh profile: nothing cached), as a
// phone (Lighthouse's default: a mid-range phone, slow 4G, 4x slower CPU) or as a desktop.
// Resolves to Lighthouse's result (lhr).
async function audit(url, formFactor, categories = null) {
  let lighthouse;
  try {
    ({default: lighthouse} = await import('lighthouse'));
  } catch (e) {
    throw new Error('lighthouse is not installed: run npm ci in tests/web');
  }
  const config = formFactor === 'desktop'
    ? (await import('lighthouse/core/config/desktop-config.js')).default : undefined;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-lighthouse-'));
  let browser;
  try {
    browser = await H.loadPuppeteer().launch({
      executablePath: H.CHROMIUM,
      headless: true,
      userDataDir: profile,
      // Lighthouse drives this Chromium through its debugging port; its own emulation sets the
      // screen, the network and the CPU. Sound stays off: the page's audio must not matter.
      args: ['--no-sandbox', '--remote-debugging-port=0', '--mute-audio', '--no-first-run',
        '--no-default-browser-check', '--disable-extensions', '--disable-component-update',
        '--disable-background-networking', '--disable-sync'],
      defaultViewport: null,
    });
    const port = Number(new URL(browser.wsEndpoint()).port);
    const flags = {port, output: 'json', logLevel: 'error'};
    if (categories) {
      flags.onlyCategories = categories;
      // The game draws every frame, so the page never turns quiet and Lighthouse's wait for it
      // runs to its limit (45 s). These categories read the page as it stands, which is whole
      // within a second; the measuring script keeps the full wait for performance.
      flags.maxWaitForLoad = 10000;
    }
    const result = await lighthouse(url, flags, config);
    if (!result || !result.lhr) throw new Error(`Lighthouse gave no result for ${url}`);
    if (result.lhr.runtimeError) throw new Error(`Lighthouse on ${url}: ${result.lhr.runtimeError.message}`);
    return result.lhr;
  } finally {
    if (browser) await browser.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// A category's score out of 100 (null: Lighthouse could not score it).
function score(lhr, category) {
  const c = lhr.categories[category];
  return c && c.score !== null ? Math.round(c.score * 100) : null;
}

// The audits that pulled a category down: each with its title and what it found.
function failingAudits(lhr, category) {
  const lines = [];
  for (const ref of lhr.categories[category].auditRefs) {
    const a = lhr.audits[ref.id];
    if (ref.weight === 0 || a.score === null || a.score >= 0.9) continue;
    const items = ((a.details && a.details.items) || []).slice(0, 5).map((item) => {
      const where = (item.node && (item.node.selector || item.node.snippet)) || item.url || item.value || '';
      const source = item.source && item.source.url ? ` (${item.source.url})` : '';
      const why = item.node && item.node.explanation ? `: ${item.node.explanation.split('\n').slice(0, 2).join(' ')}` : '';
      return `      ${typeof where === 'string' ? where : JSON.stringify(where)}${source}${why}`;
    });
    lines.push(`    ${a.id} (${a.title})${a.displayValue ? ` ${a.displayValue}` : ''}`, ...items);
  }
  return lines;
}

// Serves the built site on 127.0.0.1 for fn(url); the server is closed after.
async function withSite(fn, site = H.SITE) {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no web build in ${site} (scripts/web-build)`);
  const {server, url} = await serve(site);
  try {
    return await fn(url);
  } finally {
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  }
}

// Both pages at one form factor: every category at or above its floor.
async function checkCategories(formFactor) {
  await withSite(async (url) => {
    const failures = [];
    for (const page of PAGES) {
      let lhr;
      try {
        lhr = await audit(url + page, formFactor, Object.keys(FLOORS));
      } catch (e) {
        // Lighthouse gives up when the page stops answering it for a while, which a starved
        // machine causes: one more run, and a second failure is the case's.
        console.log(`${formFactor} ${page}: ${e.message}; once more`);
        lhr = await audit(url + page, formFactor, Object.keys(FLOORS));
      }
      for (const [category, floor] of Object.entries(FLOORS)) {
        const got = score(lhr, category);
        console.log(`${formFactor} ${page} ${category}: ${got}`);
        if (got === null || got < floor) {
          failures.push(`${page} ${category} ${got} < ${floor}`, ...failingAudits(lhr, category));
        }
      }
    }
    assert.deepStrictEqual(failures, [], `Lighthouse (${formFactor}) below the floors:\n${failures.join('\n')}`);
  });
}

const CASES = {
  'accessibility, best practices and SEO on a phone': () => checkCategories('mobile'),
  'accessibility, best practices and SEO on a desktop': () => checkCategories('desktop'),
};

module.exports = {audit, score, failingAudits, withSite, PAGES};

if (require.main === module) {
  const arg = process.argv[2];
  if (arg === '--list') {
    console.log(Object.keys(CASES).join('\n'));
  } else if (!CASES[arg]) {
    console.error(arg ? `unknown case "${arg}"; --list shows the cases` : 'usage: node tests/web/lighthouse.js --list | NAME');
    process.exitCode = 2;
  } else {
    CASES[arg]().then(() => console.log(`passed: ${arg}`), (e) => {
      console.error(`FAILED: ${arg}\n${e.stack || e}`);
      process.exitCode = 1;
    });
  }
}
