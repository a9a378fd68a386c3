// The online page: create a room, look for a quick match, join the room named in the link
// (#CODE) or watch it (#watch=CODE), on the server that served this page (ws://, or wss://
// over https), and show the links to send. A seat survives a reload of the tab: its rejoin
// secret stays in the tab's session storage, never in a link. The page keeps its own copy of
// the room's replay for download, and shows the server's link to its replay where it has one.
'use strict';

var Module = (function() {
  var canvas = document.getElementById('screen');
  var create = document.getElementById('online-create');
  var quick = document.getElementById('online-quick');
  var cancel = document.getElementById('online-cancel');
  var linkBox = document.getElementById('online-link-box');
  var link = document.getElementById('online-link');
  var copy = document.getElementById('online-copy');
  var watchBox = document.getElementById('online-watch-box');
  var watchLink = document.getElementById('online-watch-link');
  var watchCopy = document.getElementById('online-watch-copy');
  var replayBox = document.getElementById('online-replay-box');
  var replayLink = document.getElementById('online-replay-link');
  var replayCopy = document.getElementById('online-replay-copy');
  var download = document.getElementById('online-download');
  var state = document.getElementById('online-state');
  var loading = document.getElementById('loading');
  var touch = document.getElementById('touch');
  var intro = document.getElementById('online-intro');
  var ready = false;
  var linked = /^#(watch=)?([A-HJ-KM-NP-Z2-9]{6})$/i.exec(location.hash);
  var code = linked && !linked[1] ? linked[2].toUpperCase() : null;
  var watching = linked && linked[1] ? linked[2].toUpperCase() : null;
  var request = null;  // what this page asked for last: '', 'quick', 'watch=CODE' or a code
  var server = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/';
  var seatKey = 'parvona-seat';

  function seat() {
    try {
      return JSON.parse(sessionStorage.getItem(seatKey) || 'null');
    } catch (e) {
      return null;
    }
  }

  // The buttons that start something stay usable whenever nothing is going on.
  function idle(yes) {
    create.disabled = quick.disabled = !yes;
    create.hidden = quick.hidden = false;
    cancel.hidden = true;
  }

  // Whoever opens a link is invited (or a spectator): the page joins or watches, and offers a
  // room of its own only after.
  if (code) intro.textContent = 'You were invited to room ' + code + ': you play on the right.';
  if (watching) intro.textContent = 'You are watching room ' + watching + '.';
  if (code || watching) create.hidden = quick.hidden = true;

  function start(what) {
    if (!ready) return;
    if (Module.ccall('parvona_online_start', 'number', ['string', 'string'], [server, what]) !== 0) {
      state.textContent = 'This browser cannot open a connection to the server.';
      return;
    }
    request = what;
    create.disabled = quick.disabled = true;
    linkBox.hidden = watchBox.hidden = replayBox.hidden = download.hidden = true;
    if (what === 'quick') {
      quick.hidden = create.hidden = true;
      cancel.hidden = false;
      state.textContent = 'Looking for a player\u2026';
    } else if (what.indexOf('watch=') === 0) {
      state.textContent = 'Watching room ' + what.slice(6) + '\u2026';
    } else {
      state.textContent = what ? 'Joining room ' + what + '\u2026' : 'Creating a room\u2026';
    }
    canvas.focus();
  }

  // A tab reloaded in a room goes back to its seat.
  function comeBack() {
    var kept = seat();
    if (!kept || !kept.code || !kept.secret) return false;
    if (Module.ccall('parvona_online_rejoin', 'number', ['string', 'string', 'string'],
                     [server, kept.code, kept.secret]) !== 0) {
      sessionStorage.removeItem(seatKey);
      return false;
    }
    request = kept.code;
    replayBox.hidden = download.hidden = true;
    create.disabled = quick.disabled = true;
    create.hidden = quick.hidden = true;
    state.textContent = 'Back to room ' + kept.code + '\u2026';
    return true;
  }

  create.addEventListener('click', function() { start(''); });
  quick.addEventListener('click', function() { start('quick'); });
  cancel.addEventListener('click', function() {
    if (ready) Module._parvona_online_leave();
    idle(true);
    state.textContent = '';
  });
  function copier(button, box) {
    button.addEventListener('click', function() {
      box.select();
      if (navigator.clipboard) navigator.clipboard.writeText(box.value);
      else document.execCommand('copy');
      button.textContent = 'Copied';
    });
  }
  copier(copy, link);
  copier(watchCopy, watchLink);
  copier(replayCopy, replayLink);
  // The page's own copy of the room's replay, as confirmed so far: the module makes the file,
  // the browser saves it.
  download.addEventListener('click', function() {
    if (!ready) return;
    var size = Module._parvona_online_replay_make();
    if (!size) return;
    var at = Module._parvona_online_replay_bytes();
    var bytes = Module.HEAPU8.slice(at, at + size);
    var save = document.createElement('a');
    save.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    save.download = Module.ccall('parvona_online_replay_name', 'string', [], []);
    document.body.appendChild(save);
    save.click();
    save.remove();
    setTimeout(function() { URL.revokeObjectURL(save.href); }, 10000);
  });
  document.getElementById('online-leave').addEventListener('click', function() {
    if (ready) Module._parvona_online_leave();
    sessionStorage.removeItem(seatKey);
    idle(true);
  });
  // The browser knows before the game does when the network is back.
  // Installed, the page opens from the device's copy even with no network: say why nothing works.
  var OFFLINE = 'Online play needs the network: this device is offline.';
  window.addEventListener('online', function() {
    if (state.textContent === OFFLINE) state.textContent = '';
    if (ready) Module._parvona_online_retry_now();
  });
  function offlineNote() {
    if (!request && !navigator.onLine) state.textContent = OFFLINE;
  }
  window.addEventListener('offline', offlineNote);
  offlineNote();

  // Touch buttons and pads drive this page's player, whichever side it plays.
  var controls = ParvonaControls(touch);

  return {
    canvas: canvas,
    deviceButtons: controls.deviceButtons,
    preMainLoop: function() { controls.read(ready); },
    onRuntimeInitialized: function() {
      ready = true;
      loading.hidden = true;
      if (comeBack()) return;
      if (code) start(code);
      else if (watching) start('watch=' + watching);
    },
    onOnlineRoom: function(room) {
      if (request === '') {
        link.value = location.origin + '/#' + room;
        linkBox.hidden = false;
        state.textContent = 'Room ' + room + ': send the link; the game starts when the other player opens it.';
      }
      watchLink.value = location.origin + '/#watch=' + room;
      watchBox.hidden = false;
    },
    onOnlineReplayName: function(name) {
      replayLink.value = location.origin + '/#replay=' + name;
      replayBox.hidden = false;
    },
    onOnlineReplayCopy: function() { download.hidden = false; },
    onOnlineSeat: function(room, secret) {
      if (secret) sessionStorage.setItem(seatKey, JSON.stringify({code: room, secret: secret}));
      else sessionStorage.removeItem(seatKey);
    },
    onOnlinePhase: function(phase, text) {
      // 2 waiting, 3 playing, 4 ended, 5 reconnecting (as the game's client core counts).
      if (phase === 3) {
        cancel.hidden = true;
        state.textContent = request && request.indexOf('watch=') === 0 ? 'Watching room ' + request.slice(6) + '.'
                                                                         : 'Playing.';
      }
      if (phase === 5) state.textContent = 'The connection dropped: coming back\u2026';
      if (phase === 4) {
        state.textContent = text;
        idle(true);
        code = watching = null;
      }
    },
  };
})();
