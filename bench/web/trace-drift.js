// How long random play stays bit-identical between the desktop build and the web build:
// random button scripts through build/parvona-trace and node build-web/parvona-trace.js, and
// for each column of the trace the first tick at which the two differ.
//   node bench/web/trace-drift.js [SCRIPTS] [TICKS] [FIRST_SEED]    (defaults 8, 100000, 1)
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ROOT = path.resolve(__dirname, '../..');
const NATIVE = path.join(ROOT, 'build', 'parvona-trace');
const WEB = path.join(ROOT, 'build-web', 'parvona-trace.js');
const [scripts = 8, ticks = 100000, firstSeed = 1] = process.argv.slice(2).map(Number);

// A small seeded generator (mulberry32), so every run of a seed plays the same script.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Holds of the movement and jump buttons of both players, now and then a mode switch.
function randomScript(seed) {
  const next = random(seed);
  const buttons = [2, 6, 15, 10, 11, 12, 13];
  const lines = [];
  for (let tick = 1; tick <= ticks; tick += 5 + Math.floor(next() * 60)) {
    if (next() < 0.01) {
      lines.push(`${tick} up 9`);
      continue;
    }
    lines.push(`${tick} hold ${buttons.filter(() => next() < 0.35).join(' ')}`.trim());
  }
  return lines.join('\n') + '\n';
}

function trace(command, args) {
  const run = spawnSync(command, args, {
    encoding: 'utf8', maxBuffer: 1 << 30,
    env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'},
  });
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${run.stderr}`);
  return run.stdout.split('\n');
}

function main() {
  for (const tool of [NATIVE, WEB]) if (!fs.existsSync(tool)) throw new Error(`missing ${tool}: build it first`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parvona-drift-'));
  const firstDiffs = {};
  try {
    for (let seed = firstSeed; seed < firstSeed + scripts; seed++) {
      const file = path.join(dir, `random-${seed}.script`);
      fs.writeFileSync(file, randomScript(seed));
      const args = ['-C', ROOT, '--ticks', String(ticks), '--script', file];
      const a = trace(NATIVE, args), b = trace('node', [WEB, ...args]);
      const columns = a[0].replace(/^# /, '').split(' ');
      const first = {};
      for (let line = 1; line < Math.max(a.length, b.length) && Object.keys(first).length < columns.length; line++) {
        if (a[line] === b[line]) continue;
        const x = (a[line] || '').split(' '), y = (b[line] || '').split(' ');
        columns.forEach((name, c) => { if (x[c] !== y[c] && !(name in first)) first[name] = line; });
      }
      const order = Object.entries(first).sort((p, q) => p[1] - q[1]);
      console.log(`seed ${seed}: ` + (order.length ? `first difference at tick ${order[0][1]} in ${order.filter((e) => e[1] === order[0][1]).map((e) => e[0]).join(', ')}` : `identical for all ${ticks} ticks`));
      for (const name of columns) (firstDiffs[name] = firstDiffs[name] || []).push(first[name] || null);
    }
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  console.log('\n| column | first differing tick, per script (- = never) |\n|---|---|');
  for (const [name, list] of Object.entries(firstDiffs)) {
    if (name === 'tick') continue;
    console.log(`| ${name} | ${list.map((t) => (t === null ? '-' : t)).join(', ')} |`);
  }
}

try {
  main();
} catch (e) {
  console.error(`parvona: ${e.message}`);
  process.exitCode = 1;
}
