// Replays in the game's page: a #replay=NAME link fetches the server's replays/NAME, and Open a
// replay (or a file dropped on the page) opens a .pvr file, which needs no server at all. While
// one shows, the module runs the viewer in place of the game; the page swaps the line of help
// for the viewer's keys and, on touch screens, the game's buttons for the viewer's.
'use strict';

function ParvonaReplays(page) {
  // page: {focusGame(), ensureGame() -> whether the game runs (starting it again if it had ended)}
  var MAX_BYTES = 32 * 1024 * 1024;  // MaxReplayBytes: larger is refused before a byte is read
  // A replay's name as the server gives it: 26 of A-Z2-7, maybe after one letter of the room
  // codes' alphabet (the server among several that named it). Nothing else reaches a URL.
  var NAME = /^[A-HJKMNP-Z2-9]?[A-Z2-7]{26}$/;

  var keys = document.getElementById('replay-keys');
  var title = document.getElementById('replay-title');
  var help = document.getElementById('replay-help');
  var message = document.getElementById('replay-message');
  var touchButtons = document.getElementById('replay-touch');
  var playButton = document.getElementById('replay-play');
  var heldButton = document.getElementById('replay-held');
  var chooser = document.getElementById('replay-file');
  var closeButton = document.getElementById('replay-close');

  var ready = false;    // the module runs and can take a replay
  var waiting = null;   // {bytes, label}: fetched or read before the module was ready
  var showing = false;
  var loads = 0;        // the latest load wins when two overlap

  function say(text) {
    message.textContent = text;
    message.hidden = !text;
  }

  function words(pointer) { return Module['UTF8ToString'](pointer); }

  function show(label) {
    showing = true;
    document.body.classList.add('replay');
    title.textContent = 'Replay: ' + label;
    // The desktop's words for the keys, run together to leave the court its room; in a page
    // Escape goes back to the game.
    help.textContent = words(Module['_parvona_replay_keys_help']()).trim().split('\n').join(' ')
        .replace(/Esc quits\.$/, 'Esc goes back to the game.');
    keys.hidden = false;
    touchButtons.hidden = false;
    closeButton.hidden = false;
    frame();
    page.focusGame();
  }

  function hide() {
    showing = false;
    document.body.classList.remove('replay');
    keys.hidden = true;
    touchButtons.hidden = true;
    closeButton.hidden = true;
    if (/^#replay=/.test(location.hash)) history.replaceState(null, '', location.pathname + location.search);
  }

  // The bytes into the module's memory, opened there; the module's words when it refuses them.
  function open(bytes, label) {
    if (!ready) {
      waiting = {bytes: bytes, label: label};
      say('Loading the replay\u2026');
      return;
    }
    if (!page.ensureGame()) {
      say('The replay cannot be shown: the game could not start.');
      return;
    }
    var at = Module['_malloc'](Math.max(bytes.length, 1));
    if (!at) {
      say('The replay cannot be shown: not enough memory.');
      return;
    }
    Module['HEAPU8'].set(bytes, at);  // after the allocation, which may have grown the memory
    var result = Module['_parvona_replay_open'](at, bytes.length);
    Module['_free'](at);
    if (result !== 0) {
      say('This replay cannot be shown: ' + words(Module['_parvona_replay_error_text'](result)) + '.');
      return;
    }
    say('');
    show(label);
  }

  function fetchReplay(name) {
    var load = ++loads;
    if (!NAME.test(name)) {
      say('"' + name.slice(0, 40) + '" is not the name of a replay.');
      return;
    }
    say('Loading the replay\u2026');
    var failed = function(text) { if (load === loads) say(text); };
    fetch('replays/' + name, {cache: 'no-store'}).then(function(response) {
      // A refusal's body is read too, so that the request ends rather than being cut off.
      var refused = function(text) { return response.text().then(function() { failed(text); }, function() { failed(text); }); };
      if (response.status === 404) return refused('This replay is no longer kept on this server (or never was).');
      if (!response.ok) return refused('The replay could not be fetched: the server answered ' + response.status + '.');
      var length = Number(response.headers.get('Content-Length'));
      if (length > MAX_BYTES) return failed('This replay cannot be shown: the file is too large to be a replay (more than 32 MiB).');
      return response.arrayBuffer().then(function(buffer) {
        if (load !== loads) return;
        if (buffer.byteLength > MAX_BYTES) return failed('This replay cannot be shown: the file is too large to be a replay (more than 32 MiB).');
        open(new Uint8Array(buffer), name);
      });
    }).catch(function() {
      failed('The replay could not be fetched: the server did not answer.');
    });
  }

  function openFile(file) {
    if (!file) return;
    var load = ++loads;
    if (file.size > MAX_BYTES) {
      say('This replay cannot be shown: the file is too large to be a replay (more than 32 MiB).');
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      if (load === loads) open(new Uint8Array(buffer), file.name);
    }, function() {
      if (load === loads) say('The file could not be read.');
    });
  }

  function fromLocation() {
    var found = /^#replay=(.*)$/.exec(location.hash);
    if (found) fetchReplay(decodeURIComponent(found[1]));
  }

  document.getElementById('replay-open').addEventListener('click', function() { chooser.click(); });
  chooser.addEventListener('change', function() {
    openFile(chooser.files[0]);
    chooser.value = '';  // the same file chosen again opens again
  });
  closeButton.addEventListener('click', function() {
    if (showing) Module['_parvona_replay_close']();
    page.focusGame();
  });

  // A file dragged over the page: dropped anywhere on it, it opens.
  function carriesFiles(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types || [], 'Files') >= 0;
  }
  document.addEventListener('dragover', function(event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function(event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    openFile(event.dataTransfer.files[0]);
  });

  // The viewer's own buttons (shown on touch screens): the same commands as its keys.
  Array.prototype.forEach.call(touchButtons.querySelectorAll('button'), function(button) {
    var command = Number(button.getAttribute('data-command'));
    button.addEventListener('click', function() {
      if (showing) Module['_parvona_replay_command'](command);
      page.focusGame();
    });
  });

  // After each picture of the viewer: the play button says what it will do.
  function frame() {
    if (!showing) return;
    var paused = Module['_parvona_replay_probe'](3) === 1;
    playButton.textContent = paused ? 'Play' : 'Pause';
    heldButton.classList.toggle('held', Module['_parvona_replay_probe'](5) === 1);
  }

  window.addEventListener('hashchange', fromLocation);
  fromLocation();

  return {
    // The module has started: a replay fetched meanwhile opens now.
    ready: function() {
      ready = true;
      if (waiting) {
        var w = waiting;
        waiting = null;
        open(w.bytes, w.label);
      }
    },
    showing: function() { return showing; },
    frame: frame,
    closed: hide,
  };
}
