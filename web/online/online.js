// The online page: create a room or join the one named in the link (#CODE), on the server
// that served this page (ws://, or wss:// over https), and show the link to send.
'use strict';

var Module = (function() {
  var canvas = document.getElementById('screen');
  var create = document.getElementById('online-create');
  var linkBox = document.getElementById('online-link-box');
  var link = document.getElementById('online-link');
  var copy = document.getElementById('online-copy');
  var state = document.getElementById('online-state');
  var loading = document.getElementById('loading');
  var touch = document.getElementById('touch');
  var intro = document.getElementById('online-intro');
  var ready = false;
  var code = /^#([A-HJ-KM-NP-Z2-9]{6})$/i.exec(location.hash);
  var server = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/';

  // Whoever opens a link is invited: the page joins, and offers a room of their own only after.
  if (code) {
    intro.textContent = 'You were invited to room ' + code[1].toUpperCase() + ': you play on the right.';
    create.hidden = true;
  }

  function start(roomCode) {
    if (!ready) return;
    Module.ccall('parvona_online_start', 'number', ['string', 'string'], [server, roomCode || '']);
    create.disabled = true;
    state.textContent = roomCode ? 'Joining room ' + roomCode.toUpperCase() + '\u2026' : 'Creating a room\u2026';
    canvas.focus();
  }

  create.addEventListener('click', function() { start(''); });
  copy.addEventListener('click', function() {
    link.select();
    if (navigator.clipboard) navigator.clipboard.writeText(link.value);
    else document.execCommand('copy');
    copy.textContent = 'Copied';
  });
  document.getElementById('online-leave').addEventListener('click', function() {
    if (ready) Module._parvona_online_leave();
    create.disabled = false;
    create.hidden = false;
  });

  // Touch buttons and pads drive this page's player, whichever side it plays.
  var controls = ParvonaControls(touch);

  return {
    canvas: canvas,
    deviceButtons: controls.deviceButtons,
    preMainLoop: function() { controls.read(ready); },
    onRuntimeInitialized: function() {
      ready = true;
      loading.hidden = true;
      if (code) start(code[1].toUpperCase());
    },
    onOnlineRoom: function(room) {
      if (code) return;
      link.value = location.origin + '/#' + room;
      linkBox.hidden = false;
      state.textContent = 'Room ' + room + ': send the link; the game starts when the other player opens it.';
    },
    onOnlinePhase: function(phase, text) {
      // 2 waiting, 3 playing, 4 ended (as the game's client core counts).
      if (phase === 3) state.textContent = 'Playing' + (code ? '' : ' in room ' + link.value.slice(-6)) + '.';
      if (phase === 4) {
        state.textContent = text;
        create.disabled = false;
        create.hidden = false;
        code = null;
      }
    },
  };
})();
