// Packs the site's large files small enough for a first visit from a host that compresses
// nothing; the page unpacks them with the browser's own DecompressionStream (web/page/loader.js.in,
// web/page/data.js).
//   node web/pack-site.js [--zopfli PATH] data DIR OUT   DIR's files in one gzipped bundle, paths under "data/"
//   node web/pack-site.js [--zopfli PATH] gzip IN OUT    IN gzipped as it is
// With zopfli (Debian's zopfli) the gzip files are a tenth smaller than zlib's level 9 makes
// them (the data: 294 KB against 325 KB), for about 20 s of the build; any gunzip reads both.
//
// The bundle, once gunzipped: "PVDATA1\n", the 4-byte little-endian length of a JSON list of
// {path, size, delta16?} and that list, then every file's bytes in the list's order. A 16-bit
// PCM WAV's samples are stored as differences from the previous sample of the same channel,
// low bytes then high bytes, which gzip packs a fifth smaller than the samples themselves:
// delta16 = {from, count, step} (count samples from byte `from`, step = the channel count).
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const MAGIC = 'PVDATA1\n';
const GZIP = {level: 9, memLevel: 9};

// Where a WAV's 16-bit PCM samples are and how many channels interleave them; null otherwise.
function pcm16(bytes) {
  if (bytes.length < 12 || bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WAVE') {
    return null;
  }
  let channels = 0, bits = 0, format = 0;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('latin1', at, at + 4), size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ' && size >= 16 && at + 24 <= bytes.length) {
      format = bytes.readUInt16LE(at + 8);
      channels = bytes.readUInt16LE(at + 10);
      bits = bytes.readUInt16LE(at + 22);
    }
    if (id === 'data') {
      if (format !== 1 || bits !== 16 || channels < 1) return null;
      const from = at + 8, count = Math.floor(Math.min(size, bytes.length - from) / 2);
      return {from, count, step: channels};
    }
    at += 8 + size + (size & 1);
  }
  return null;
}

// The samples as differences, split into a plane of low bytes and one of high bytes.
function delta16(bytes, {from, count, step}) {
  const out = Buffer.from(bytes);
  for (let i = 0; i < count; i++) {
    const sample = bytes.readUInt16LE(from + 2 * i);
    const before = i >= step ? bytes.readUInt16LE(from + 2 * (i - step)) : 0;
    const d = (sample - before) & 0xffff;
    out[from + i] = d & 0xff;
    out[from + count + i] = d >> 8;
  }
  return out;
}

function listFiles(dir, prefix) {
  let files = [];
  for (const name of fs.readdirSync(dir).sort()) {
    const full = path.join(dir, name);
    if (fs.statSync(full).isDirectory()) {
      files = files.concat(listFiles(full, prefix + name + '/'));
    } else {
      files.push({full, path: prefix + name});
    }
  }
  return files;
}

function packData(dir) {
  const entries = [], bodies = [];
  for (const file of listFiles(dir, 'data/')) {
    const bytes = fs.readFileSync(file.full);
    const entry = {path: file.path, size: bytes.length};
    const samples = file.path.endsWith('.wav') ? pcm16(bytes) : null;
    if (samples && samples.count > samples.step) entry.delta16 = samples;
    entries.push(entry);
    bodies.push(entry.delta16 ? delta16(bytes, samples) : bytes);
  }
  const list = Buffer.from(JSON.stringify(entries));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(list.length);
  return Buffer.concat([Buffer.from(MAGIC, 'latin1'), length, list, ...bodies]);
}

// zopfli reads files only: the bytes go through one beside OUT.
function gzip(bytes, out, zopfli) {
  if (!zopfli) return zlib.gzipSync(bytes, GZIP);
  const plain = out + '.plain';
  fs.writeFileSync(plain, bytes);
  try {
    return execFileSync(zopfli, ['--i5', '-c', plain], {maxBuffer: 1 << 30});
  } finally {
    fs.rmSync(plain, {force: true});
  }
}

// Written beside and renamed, so a stopped build never leaves half a file in the site.
function write(out, bytes, zopfli) {
  fs.writeFileSync(out + '.part', gzip(bytes, out, zopfli));
  fs.renameSync(out + '.part', out);
}

function main(args) {
  let zopfli = null;
  if (args[0] === '--zopfli') {
    zopfli = args[1];
    args = args.slice(2);
  }
  const [what, from, out] = args;
  if (args.length !== 3 || (what !== 'data' && what !== 'gzip') || zopfli === undefined) {
    console.error('usage: node web/pack-site.js [--zopfli PATH] data DIR OUT | gzip IN OUT');
    return 2;
  }
  try {
    write(out, what === 'data' ? packData(from) : fs.readFileSync(from), zopfli);
  } catch (e) {
    console.error(`pack-site: ${e.message}`);
    return 1;
  }
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));
