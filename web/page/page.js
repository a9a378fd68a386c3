// The page around the game: its buttons (the mode, the volume, fullscreen; pads and touch
// buttons are controls.js's, replays replay.js's), the notes on sound and focus, and the end of
// a game.
'use strict';

(function() {
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var ended = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var soundNote = document.getElementById('sound-note');
  var focusNote = document.getElementById('focus-note');
  var touch = document.getElementById('touch');

  var controls = ParvonaControls(touch);
  var running = false;

  // Online play needs parvona-server, which serves online.html beside this page; a plain web
  // host (the site's zip) has no such page, and the link stays hidden.
  var playOnline = document.getElementById('play-online');
  if (window.fetch) {
    fetch('online.html').then(function(r) { playOnline.hidden = !r.ok; }, function() {})
        .then(function() { window.parvonaOnlineLooked = true; });
  }

  function focusGame() { canvas.focus({preventScroll: true}); }
  function updateFocusNote() { focusNote.hidden = !running || document.activeElement === canvas; }
  canvas.addEventListener('focus', updateFocusNote);
  canvas.addEventListener('blur', updateFocusNote);
  canvas.addEventListener('pointerdown', focusGame);

  // A press or release of one of the device's buttons, through the game's own event poll.
  function buttonEvent(button, down) {
    if (running) Module['_parvona_button_event'](button, down ? 1 : 0);
  }

  // A replay opened while the game had ended starts a fresh game to borrow the court from.
  var replays = ParvonaReplays({
    focusGame: focusGame,
    ensureGame: function() {
      if (running) return true;
      if (!Module['_parvona_start_again'] || Module['_parvona_start_again']() !== 0) return false;
      running = true;
      ended.hidden = true;
      updateFocusNote();
      return true;
    },
  });

  document.getElementById('mode').addEventListener('click', function() {
    if (running && !replays.showing()) Module['_parvona_switch_mode']();
    focusGame();
  });
  // The volume buttons: the game steps the volume when buttons 16 and 17 are released.
  Array.prototype.forEach.call(document.querySelectorAll('[data-release]'), function(element) {
    var button = Number(element.getAttribute('data-release'));
    element.addEventListener('click', function() {
      buttonEvent(button, false);
      focusGame();
    });
  });

  // Escape ends the game at once, but in a browser people press it to leave fullscreen or a
  // dialog too: the page asks first. Escape again or Enter then presses button 8 (quit, as
  // Escape does on the desktop); any other key closes the question and does not reach the
  // game, nor do its repeats and its release. The court runs on meanwhile: the game has no
  // pause. Listening on the window in the capture phase puts the page before the game.
  // While a replay shows, Escape is the viewer's: its release goes back to the game.
  var ask = document.getElementById('escape-ask');
  var QUIT = 8;
  var keptFromGame = new Set();  // keys whose press was the page's: their repeats and release are too
  function keepFromGame(event) {
    event.preventDefault();
    event.stopImmediatePropagation();
  }
  window.addEventListener('keydown', function(event) {
    if (keptFromGame.has(event.code)) return keepFromGame(event);
    if (!running || event.target !== canvas || replays.showing()) return;
    var escape = event.key === 'Escape' || event.key === 'Esc';
    if (ask.hidden) {
      if (!escape) return;
      ask.hidden = false;
    } else if (escape || event.key === 'Enter') {
      if (event.repeat) return keepFromGame(event);  // Escape held since the question came
      ask.hidden = true;
      buttonEvent(QUIT, true);
    } else {
      ask.hidden = true;
    }
    keptFromGame.add(event.code);
    keepFromGame(event);
  }, true);
  window.addEventListener('keyup', function(event) {
    if (!keptFromGame.delete(event.code)) return;
    keepFromGame(event);
  }, true);
  canvas.addEventListener('blur', function() { ask.hidden = true; });
  document.getElementById('fullscreen').addEventListener('click', function() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function() { /* refused: stay in the page */ });
    }
    focusGame();
  });
  document.getElementById('again').addEventListener('click', function() {
    ended.hidden = true;
    if (Module['_parvona_start_again'] && Module['_parvona_start_again']() === 0) {
      running = true;
      focusGame();
    } else {
      location.reload();
    }
    updateFocusNote();
  });

  function updateSoundNote(context) {
    soundNote.hidden = !context || context.state === 'running';
  }

  window.Module = {
    canvas: canvas,
    keyboardListeningElement: canvas,
    deviceButtons: controls.deviceButtons,
    preMainLoop: function() { controls.read(running); },
    onAudioOpen: function(context) {
      updateSoundNote(context);
      context.addEventListener('statechange', function() { updateSoundNote(context); });
    },
    // After main(): the game has started, or said it could not.
    postRun: [function() {
      if (Module['_parvona_probe'](5) !== 1) return;
      loading.hidden = true;
      running = true;
      // No Web Audio at all: the game runs silently, and there is nothing to wait for.
      if (typeof AudioContext == 'undefined' && typeof webkitAudioContext == 'undefined') updateSoundNote(null);
      focusGame();
      updateFocusNote();
      replays.ready();
    }],
    onReplayFrame: function() { replays.frame(); },
    onReplayClosed: function() {
      replays.closed();
      focusGame();
    },
    onGameEnded: function() {
      running = false;
      ask.hidden = true;
      endedText.textContent = 'The game has ended.';
      ended.hidden = false;
      updateFocusNote();
    },
    onStartFailed: function() {
      running = false;
      loading.hidden = true;
      endedText.textContent = 'The game could not start.';
      ended.hidden = false;
    },
  };
})();
