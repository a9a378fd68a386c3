// A page's controls that are not keys: game pads (the Gamepad API's state, handed to the game,
// which maps it as the desktop maps a PC pad) and the on-screen touch buttons (each holds
// device buttons of the one joystick the game opens; see app/buttons.h for the numbers).
'use strict';

function ParvonaControls(touch) {
  var buttonCount = 19;
  var deviceButtons = new Uint8Array(buttonCount);
  var touchHeld = new Uint8Array(buttonCount);

  function pressed(button) {
    if (!button) return false;
    return typeof button === 'object' ? !!button.pressed : button > 0.5;
  }

  // SDL's hat bits, for a standard pad's d-pad (buttons 12 up, 13 down, 14 left, 15 right).
  var HAT_UP = 1, HAT_RIGHT = 2, HAT_DOWN = 4, HAT_LEFT = 8;

  // One pad's state handed to the game, which maps it as the desktop maps a PC pad (which
  // moves walk and which buttons jump is the game's, not the page's): a standard pad's d-pad
  // as a hat, the first stick's x in SDL's range, and the first 32 buttons as bits.
  function handPad(index, pad) {
    var hat = 0, stickX = 0, bits = 0;
    if (pad) {
      var buttons = pad.buttons || [];
      if (pad.mapping === 'standard') {
        if (pressed(buttons[12])) hat |= HAT_UP;
        if (pressed(buttons[13])) hat |= HAT_DOWN;
        if (pressed(buttons[14])) hat |= HAT_LEFT;
        if (pressed(buttons[15])) hat |= HAT_RIGHT;
      }
      var x = pad.axes && pad.axes.length ? Number(pad.axes[0]) || 0 : 0;
      stickX = Math.max(-32768, Math.min(32767, Math.round(x * 32768)));
      for (var b = 0; b < Math.min(buttons.length, 32); b++) {
        if (pressed(buttons[b])) bits |= 1 << b;
      }
    }
    Module['_parvona_pad_state'](index, hat, stickX, bits >>> 0);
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
  // The page's first line marked a touch screen before the first paint (the layout depends on it).
  if (document.body.classList.contains('touch')) showTouchButtons();
  window.addEventListener('touchstart', showTouchButtons, {passive: true, once: true});

  return {
    // The joystick's buttons as the game reads them (Module.deviceButtons).
    deviceButtons: deviceButtons,
    // Before every pass of the game: the buttons held now. The first pad is player 1's; the
    // second drives player 2, which the game reads only in TwoPlayer. No pad button quits or
    // switches modes. Pads are handed over only while the game runs.
    read: function(running) {
      deviceButtons.set(touchHeld);
      if (!running) return;
      var pads = connectedPads();
      handPad(0, pads[0]);
      handPad(1, pads[1]);
    },
  };
}
