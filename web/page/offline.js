// The site's service worker (sw.js) keeps the game for play without a network. Browsers allow
// one only in a secure context (https, or localhost and 127.0.0.1); elsewhere, or when the
// registration fails, the page simply loads from the network as before.
'use strict';
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function() {
    navigator.serviceWorker.register('sw.js').catch(function() {});
  });
}
