// A static file server for the built site, on 127.0.0.1 only: what `scripts/web-build --serve`
// runs, and what the browser tests and the benchmark load the page from.
//   node web/serve.js DIR [PORT]      (PORT 0 or none: a free port; the URL is printed)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.zip': 'application/zip',
  '.bmp': 'image/bmp',
};

// Serves the files directly inside or below root; nothing outside it, no listings.
function createServer(root) {
  const base = fs.realpathSync(root);
  return http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + path.posix.normalize('/' + name));
    let real;
    try {
      real = fs.realpathSync(file);
    } catch (e) {
      response.writeHead(404).end();
      return;
    }
    if (!real.startsWith(base + path.sep) || !fs.statSync(real).isFile() || request.method !== 'GET') {
      response.writeHead(request.method === 'GET' ? 404 : 405).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(real).pipe(response);
  });
}

// Starts a server on 127.0.0.1; resolves to {server, url}.
function serve(root, port = 0) {
  const server = createServer(root);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [root, portText = '0'] = process.argv.slice(2);
  const port = Number(portText);
  if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node web/serve.js DIR [PORT]');
    process.exit(2);
  }
  serve(root, port).then(({url}) => {
    console.log(`parvona: serving ${path.resolve(root)} at ${url} (Ctrl-C stops)`);
  }, (error) => {
    console.error(`parvona: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
