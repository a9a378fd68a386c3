// The page around the game: the controls that are not keys (game pads, touch buttons, the mode
// and fullscreen buttons), the notes on sound and focus, and the end of a game.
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

  // The device's buttons that the page's controls hold (see app/buttons.h for the numbers).
  var P1_LEFT = 2, P1_RIGHT = 6, P1_JUMP = [15, 10], P2_LEFT = 12, P2_RIGHT = 13, P2_JUMP = 11;
  var buttonCount = 19;
  var deviceButtons = new Uint8Array(buttonCount);
  var touchHeld = new Uint8Array(buttonCount);
  var running = false;

  function pressed(button) {
    if (!button) return false;
    return typeof button === 'object' ? !!button.pressed : button > 0.5;
  }

  // Left, right and jump of one pad: d-pad (standard layout) or left stick, and the bottom
  // face button. Nothing else on a pad does anything: no pad button quits or switches modes.
  function padControls(pad) {
    var buttons = pad.buttons || [];
    var x = pad.axes && pad.axes.length ? pad.axes[0] : 0;
    var standard = pad.mapping === 'standard';
    return {
      left: x < -0.5 || (standard && pressed(buttons[14])),
      right: x > 0.5 || (standard && pressed(buttons[15])),
      jump: pressed(buttons[0]),
    };
  }

  function connectedPads() {
    var list = [];
    if (!navigator.getGamepads) return list;
    var pads = navigator.getGamepads() || [];
    for (var i = 0; i < pads.length; i++) {
      if (pads[i] && pads[i].connected !== false) list.push(pads[i]);
    }
    return list;
  }

  // Before every pass of the game: the buttons held now. The first pad is player 1's; the
  // second drives player 2, which the game reads only in TwoPlayer.
  function readControls() {
    deviceButtons.set(touchHeld);
    var pads = connectedPads();
    if (pads[0]) {
      var p1 = padControls(pads[0]);
      if (p1.left) deviceButtons[P1_LEFT] = 1;
      if (p1.right) deviceButtons[P1_RIGHT] = 1;
      if (p1.jump) P1_JUMP.forEach(function(b) { deviceButtons[b] = 1; });
    }
    if (pads[1]) {
      var p2 = padControls(pads[1]);
      if (p2.left) deviceButtons[P2_LEFT] = 1;
      if (p2.right) deviceButtons[P2_RIGHT] = 1;
      if (p2.jump) deviceButtons[P2_JUMP] = 1;
    }
  }

  // Touch buttons: each finger on a button holds it until that finger lifts, so several
  // fingers work at once (walk and jump).
  function setUpTouchButton(element) {
    var buttons = element.getAttribute('data-buttons').split(' ').map(Number);
    var fingers = new Set();
    function update() {
      var held = fingers.size > 0 ? 1 : 0;
      buttons.forEach(function(b) { touchHeld[b] = held; });
      element.classList.toggle('held', held === 1);
    }
    element.addEventListener('pointerdown', function(event) {
      event.preventDefault();
      fingers.add(event.pointerId);
      if (element.setPointerCapture) {
        try { element.setPointerCapture(event.pointerId); } catch (e) { /* pointer already gone */ }
      }
      update();
    });
    ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
      element.addEventListener(type, function(event) {
        fingers.delete(event.pointerId);
        update();
      });
    });
    element.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  }
  Array.prototype.forEach.call(touch.querySelectorAll('button'), setUpTouchButton);

  function showTouchButtons() {
    touch.hidden = false;
    document.body.classList.add('touch');
  }
  if (navigator.maxTouchPoints > 0 || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches)) {
    showTouchButtons();
  }
  window.addEventListener('touchstart', showTouchButtons, {passive: true, once: true});

  function focusGame() { canvas.focus({preventScroll: true}); }
  function updateFocusNote() { focusNote.hidden = !running || document.activeElement === canvas; }
  canvas.addEventListener('focus', updateFocusNote);
  canvas.addEventListener('blur', updateFocusNote);
  canvas.addEventListener('pointerdown', focusGame);

  // A press or release of one of the device's buttons, through the game's own event poll.
  function buttonEvent(button, down) {
    if (running) Module['_parvona_button_event'](button, down ? 1 : 0);
  }

  document.getElementById('mode').addEventListener('click', function() {
    if (running) Module['_parvona_switch_mode']();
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
  var ask = document.getElementById('escape-ask');
  var QUIT = 8;
  var keptFromGame = new Set();  // keys whose press was the page's: their repeats and release are too
  function keepFromGame(event) {
    event.preventDefault();
    event.stopImmediatePropagation();
  }
  window.addEventListener('keydown', function(event) {
    if (keptFromGame.has(event.code)) return keepFromGame(event);
    if (!running || event.target !== canvas) return;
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
    deviceButtons: deviceButtons,
    preMainLoop: readControls,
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
    }],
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
