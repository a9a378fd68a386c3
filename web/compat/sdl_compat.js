// Emscripten's SDL 1.2 emulation made to behave as the SDL 1.2 the game is written for.
// Linked with --js-library: each entry below replaces emscripten's function of that name,
// and says what emscripten does and why the game needs otherwise. Where a mended function
// builds on emscripten's own, the original is kept under a parvona_*_base name.

// Library functions are emitted from their source text, so they name SDL's flags by value:
// SDL_SRCALPHA 0x10000, SDL_SRCCOLORKEY 0x20000.

// emscripten's originals, emitted under names of their own.
function parvonaKeep(into, name, original) {
  into[name] = LibraryManager.library[original];
  if (LibraryManager.library[original + '__deps']) into[name + '__deps'] = LibraryManager.library[original + '__deps'];
}

var ParvonaSdlCompat = {
  // The page's controls (pads and on-screen buttons, see web/page/page.js) as device
  // buttons 0..18: the one joystick the game opens.
  $parvonaDevice: {
    handle: 1,
    buttonCount: 19,
    held: function(button) {
      var held = Module['deviceButtons'];
      return held && button >= 0 && button < held.length && held[button] ? 1 : 0;
    },
  },

  // emscripten: the window's blur and the page's visibility change each push a key-up for
  // every held key, so one switch of tabs can release M twice (two mode switches), and the
  // canvas losing focus to another element of the page releases nothing (keys stay held).
  // Here every way of losing the keys lets each held key go exactly once.
  $parvonaLetGoOfKeys__deps: ['$SDL'],
  $parvonaLetGoOfKeys: function() {
    for (var code in SDL.keyboardMap) SDL.events.push({type: 'keyup', keyCode: SDL.keyboardMap[code]});
    SDL.keyboardMap = {};
  },

  SDL_Init__deps: ['parvona_sdl_init_base', '$parvonaLetGoOfKeys'],
  SDL_Init: function(initFlags) {
    // emscripten listens for 'unload' to send a quit as the page goes. Browsers are retiring
    // that event (Lighthouse names it a deprecated API, and it keeps the page out of the
    // back/forward cache), and a page that goes has nothing left to save: it is not listened to.
    var listen = window.addEventListener;
    var own = Object.prototype.hasOwnProperty.call(window, 'addEventListener');  // node's stand-in
    window.addEventListener = function(type, listener, options) {
      if (type !== 'unload') listen.call(window, type, listener, options);
    };
    var result;
    try {
      result = _parvona_sdl_init_base(initFlags);
    } finally {
      if (own) window.addEventListener = listen; else delete window.addEventListener;
    }
    // emscripten's key table lacks keyCodes 187 and 189 (= and - in Chrome and Safari), so
    // the volume keys never reached the game as SDLK_EQUALS and SDLK_MINUS.
    SDL.keyCodes[187] = 61;
    SDL.keyCodes[189] = 45;
    if (!Module['doNotCaptureKeyboard']) {
      window.removeEventListener('blur', SDL.receiveEvent);
      document.removeEventListener('visibilitychange', SDL.receiveEvent);
      window.addEventListener('blur', parvonaLetGoOfKeys);
      document.addEventListener('visibilitychange', parvonaLetGoOfKeys);
      var keys = Module['keyboardListeningElement'];
      if (keys && keys !== document) {
        keys.addEventListener('blur', function() {
          if (document.hasFocus()) parvonaLetGoOfKeys();  // else the window's blur does it
        });
      }
    }
    return result;
  },

  // emscripten: SDL_Quit prints "SDL_Quit called (and ignored)". The game prints nothing.
  SDL_Quit__deps: ['SDL_AudioQuit'],
  SDL_Quit: function() {
    _SDL_AudioQuit();
  },

  // emscripten: declared in SDL_compat.h, never defined (a link error). SDL's display
  // format is the screen's; every emscripten surface already has the canvas's format, so
  // the conversion is a copy, as SDL_DisplayFormatAlpha is there.
  SDL_DisplayFormat__deps: ['SDL_ConvertSurface', '$SDL'],
  SDL_DisplayFormat: function(surf) {
    var copy = _SDL_ConvertSurface(surf);
    var from = SDL.surfaces[surf];
    if (copy && from && from.parvonaRgba) {
      SDL.surfaces[copy].parvonaRgba = from.parvonaRgba;  // the same pixels; the game frees the original
      from.parvonaRgba = null;
    }
    return copy;
  },

  // emscripten: a no-op, so the magenta around every sprite is drawn as boxes. Here the
  // key's pixels become transparent in the surface's canvas, once; later blits (drawImage)
  // then skip them as SDL's keyed blit does. The pixels come from the copy that the BMP
  // loader keeps (no read back from the canvas, which Chrome warns about); a surface
  // without one is read back. Removing a key is not supported (the game never does).
  SDL_SetColorKey__deps: ['$SDL'],
  SDL_SetColorKey: function(surf, flag, key) {
    var data = SDL.surfaces[surf];
    if (!data) return -1;
    var flags = {{{ makeGetValue('surf', C_STRUCTS.SDL_Surface.flags, 'i32') }}};
    if (!(flag & 0x20000)) {
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.flags, 'flags & ~0x20000', 'i32') }}};
      return 0;
    }
    var r = key & 0xff, g = (key >> 8) & 0xff, b = (key >> 16) & 0xff;
    var image = data.parvonaRgba ? new ImageData(data.parvonaRgba, data.width, data.height)
                                 : data.ctx.getImageData(0, 0, data.width, data.height);
    var px = image.data;
    for (var i = 0; i < px.length; i += 4) {
      if (px[i] === r && px[i + 1] === g && px[i + 2] === b) px[i + 3] = 0;
    }
    data.ctx.putImageData(image, 0, 0);
    data.parvonaRgba = null;
    {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.flags, 'flags | 0x20000', 'i32') }}};
    return 0;
  },

  // emscripten: SDL_LoadBMP_RW is its image loader, which decodes BMPs only through
  // stb_image (-sSTB_IMAGE, some 75 KB of wasm for JPEG, PNG, GIF... the game has none) or
  // through the browser's asynchronous decoders (not ready when SDL_LoadBMP_RW returns).
  // The game reads every picture itself before it calls this (present/bitmap_form_web.cpp)
  // and hands over one plain form only (formats/bmp_plain.h): a 40-byte header, 32 bits a
  // pixel (blue, green, red, unused), rows top first, pixels from byte 54. Anything else is
  // refused, as a file that did not load.
  $parvonaPlainBmp: function(b) {
    var u16 = function(at) { return b[at] | (b[at + 1] << 8); };
    var u32 = function(at) { return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0; };
    if (b.length < 54 || b[0] !== 0x42 || b[1] !== 0x4d || u32(10) !== 54 || u32(14) !== 40) return null;
    var width = u32(18) | 0, height = -(u32(22) | 0);
    if (u16(28) !== 32 || u32(30) !== 0 || width <= 0 || height <= 0) return null;
    if (b.length !== 54 + width * height * 4) return null;
    var rgba = new Uint8ClampedArray(width * height * 4);
    for (var i = 0, at = 54; i < rgba.length; i += 4, at += 4) {
      rgba[i] = b[at + 2]; rgba[i + 1] = b[at + 1]; rgba[i + 2] = b[at]; rgba[i + 3] = 255;
    }
    return {width: width, height: height, rgba: rgba};
  },

  SDL_LoadBMP_RW__deps: ['$SDL', '$FS', '$parvonaPlainBmp', 'SDL_FreeRW'],
  SDL_LoadBMP_RW: function(id, freesrc) {
    var rw = SDL.rwops[id];
    var bytes = null;
    if (rw) {
      if (rw.filename !== undefined) {
        try {
          bytes = FS.readFile(rw.filename);
        } catch (e) {
          bytes = null;
        }
      } else {
        bytes = HEAPU8.subarray(rw.bytes, rw.bytes + rw.count);
      }
    }
    if (rw && freesrc) _SDL_FreeRW(id);
    var bmp = bytes ? parvonaPlainBmp(bytes) : null;
    if (!bmp) return 0;
    var surf = SDL.makeSurface(bmp.width, bmp.height, 0, false, 'bmp');
    var data = SDL.surfaces[surf];
    data.ctx.putImageData(new ImageData(bmp.rgba, bmp.width, bmp.height), 0, 0);
    data.parvonaRgba = bmp.rgba;  // for SDL_SetColorKey
    return surf;
  },

  // emscripten: blends with the alpha but never records SDL_SRCALPHA in the surface's
  // flags, which SDL 1.2 code reads back to know whether a surface is translucent.
  SDL_SetAlpha__deps: ['$SDL'],
  SDL_SetAlpha: function(surf, flag, alpha) {
    var data = SDL.surfaces[surf];
    if (!data) return -1;
    var on = (flag & 0x10000) !== 0;
    data.alpha = on ? alpha & 0xff : 255;
    var flags = {{{ makeGetValue('surf', C_STRUCTS.SDL_Surface.flags, 'i32') }}};
    {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.flags, 'on ? flags | 0x10000 : flags & ~0x10000', 'i32') }}};
    return 0;
  },

  // emscripten: fills with the pixel value's top byte as alpha, so SDL_FillRect(screen,
  // NULL, 0) - black in SDL 1.2 - paints fully transparent black over the picture, which
  // leaves it as it was. SDL 1.2's 16-bit screen has no alpha: every fill is opaque.
  SDL_FillRect__deps: ['$SDL'],
  SDL_FillRect: function(surf, rect, color) {
    var data = SDL.surfaces[surf];
    if (!data) return -1;
    var r = rect ? SDL.loadRect(rect) : {x: 0, y: 0, w: data.width, h: data.height};
    if (data.clipRect) {
      r = SDL.intersectionOfRects(data.clipRect, r);
      if (rect) SDL.updateRect(rect, r);
    }
    data.ctx.save();
    data.ctx.globalAlpha = 1;
    data.ctx.fillStyle = 'rgb(' + (color & 0xff) + ',' + ((color >> 8) & 0xff) + ',' + ((color >> 16) & 0xff) + ')';
    data.ctx.fillRect(r.x, r.y, r.w, r.h);
    data.ctx.restore();
    return 0;
  },

  // emscripten: defined, but without SDL_GetKeyboardState's argument, so the caller's key
  // count is never written (the game saw 0 keys and never a held key).
  SDL_GetKeyState__deps: ['SDL_GetKeyboardState'],
  SDL_GetKeyState: function(numkeys) {
    return _SDL_GetKeyboardState(numkeys);
  },

  // emscripten maps the browser's Gamepad API straight onto joystick buttons and counts
  // the empty slots of navigator.getGamepads() (8 "joysticks" with no pad in Chrome). A
  // standard pad's Back and Start (8, 9) would then quit and switch modes, and its d-pad
  // (12..15) would be read as player 2's and the jump buttons. Here the game's joystick 0
  // is the page's controls: page.js maps pads and touch buttons onto the device's buttons.
  SDL_NumJoysticks: function() {
    return 1;
  },
  SDL_JoystickOpen__deps: ['$parvonaDevice'],
  SDL_JoystickOpen: function(index) {
    return index === 0 ? parvonaDevice.handle : 0;
  },
  SDL_JoystickNumButtons__deps: ['$parvonaDevice'],
  SDL_JoystickNumButtons: function(joystick) {
    return joystick === parvonaDevice.handle ? parvonaDevice.buttonCount : 0;
  },
  SDL_JoystickGetButton__deps: ['$parvonaDevice'],
  SDL_JoystickGetButton: function(joystick, button) {
    return joystick === parvonaDevice.handle ? parvonaDevice.held(button) : 0;
  },
  SDL_JoystickNumAxes: function(joystick) {
    return 0;
  },
  SDL_JoystickNumHats: function(joystick) {
    return 0;
  },
  SDL_JoystickClose: function(joystick) {},

  // emscripten: SDL_RWFromFile hands out an id whether or not the file exists; SDL's
  // gives NULL for a file it cannot open, and the game relies on that.
  SDL_RWFromFile__deps: ['parvona_rw_from_file_base', '$FS'],
  SDL_RWFromFile: function(name, mode) {
    try {
      if (!FS.isFile(FS.stat(UTF8ToString(name)).mode)) return 0;
    } catch (e) {
      return 0;
    }
    return _parvona_rw_from_file_base(name, mode);
  },

  // emscripten: freeing the last RWops pops every trailing empty slot of its id table, the
  // placeholder at 0 included, so the next RWops gets id 0: NULL to the caller, a file that
  // "cannot be opened" (the second background never loaded). Slot 0 stays.
  SDL_FreeRW__deps: ['$SDL'],
  SDL_FreeRW: function(id) {
    if (id > 0 && id < SDL.rwops.length) SDL.rwops[id] = null;
    while (SDL.rwops.length > 1 && SDL.rwops[SDL.rwops.length - 1] === null) SDL.rwops.pop();
  },

  // The RWops macros of sdl_compat.h: seek, read and close on emscripten's id, with
  // stdio's meaning (read returns whole objects read, position moves by bytes read).
  parvona_rw_seek__deps: ['$SDL', '$FS'],
  parvona_rw_seek: function(id, offset, whence) {
    var rw = SDL.rwops[id];
    if (!rw) return -1;
    var size;
    if (rw.filename !== undefined) {
      try {
        size = FS.stat(rw.filename).size;
      } catch (e) {
        return -1;
      }
    } else {
      size = rw.count;
    }
    var base = whence === 0 ? 0 : whence === 1 ? (rw.position || 0) : whence === 2 ? size : NaN;
    var position = base + offset;
    if (!(position >= 0)) return -1;
    rw.position = position;
    return position;
  },
  parvona_rw_read__deps: ['$SDL', '$FS'],
  parvona_rw_read: function(id, buffer, size, count) {
    var rw = SDL.rwops[id];
    if (!rw || size <= 0 || count <= 0) return 0;
    var position = rw.position || 0;
    var got = 0;
    if (rw.filename !== undefined) {
      try {
        var stream = FS.open(rw.filename, 'r');
        try {
          got = FS.read(stream, HEAP8, buffer, size * count, position);
        } finally {
          FS.close(stream);
        }
      } catch (e) {
        return 0;
      }
    } else {
      got = Math.max(0, Math.min(size * count, rw.count - position));
      HEAPU8.copyWithin(buffer, rw.bytes + position, rw.bytes + position + got);
    }
    rw.position = position + got;
    return Math.floor(got / size);
  },
  parvona_rw_close__deps: ['SDL_FreeRW'],
  parvona_rw_close: function(id) {
    _SDL_FreeRW(id);
    return 0;
  },

  // emscripten creates the AudioContext in Mix_OpenAudio, and the effects are decoded by
  // it. Creating one blocks Chrome's page for a quarter of a second (longer without a sound
  // card) in the middle of start-up, and it stays suspended until the player's first key,
  // click or touch anyway. Here the context is created at that first gesture (running, as
  // the gesture allows); effects loaded before then keep their bytes and are decoded then,
  // and effects played before then start as soon as they are decoded.
  // emscripten also reports an open device where there is no Web Audio at all (node, old
  // browsers) and fails on the first sound; SDL_mixer fails to open, and the game runs
  // silently. And it opens 32 mixing channels; SDL_mixer 1.2 opens 8, which
  // Mix_Volume(-1, v) is meant for.
  $parvonaAudio__deps: ['$SDL'],
  $parvonaAudio: {
    gestures: ['keydown', 'mousedown', 'touchstart', 'pointerdown'],
    waiting: [],  // instances played before the context existed
    decode: function(webAudio) {
      var bytes = webAudio.parvonaBytes;
      webAudio.parvonaBytes = null;
      SDL.audioContext.decodeAudioData(bytes, function(buffer) {
        webAudio.decodedBuffer = buffer;
        var handlers = webAudio.onDecodeComplete;
        webAudio.onDecodeComplete = undefined;
        handlers.forEach(function(handler) { handler(); });
      }, function() {
        webAudio.onDecodeComplete = [];  // not a sound the browser can decode: it stays silent
      });
    },
    start: function() {
      parvonaAudio.gestures.forEach(function(type) { document.removeEventListener(type, parvonaAudio.start, true); });
      SDL.openAudioContext();
      var context = SDL.audioContext;
      if (!context) return;
      if (context.state !== 'running' && context.resume) context.resume();
      SDL.audios.forEach(function(chunk) {
        if (chunk && chunk.webAudio && chunk.webAudio.parvonaBytes) parvonaAudio.decode(chunk.webAudio);
      });
      var waiting = parvonaAudio.waiting;
      parvonaAudio.waiting = [];
      waiting.forEach(function(instance) { if (!instance.paused) SDL.playWebAudio(instance); });
      Module['audioContext'] = context;
      if (Module['onAudioOpen']) Module['onAudioOpen'](context);
    },
  },

  Mix_OpenAudio__deps: ['$SDL', '$parvonaAudio'],
  Mix_OpenAudio: function(frequency, format, channels, chunksize) {
    if (typeof AudioContext == 'undefined' && typeof webkitAudioContext == 'undefined') return -1;
    SDL.numChannels = 0;
    SDL.allocateChannels(8);
    SDL.mixerFrequency = frequency;
    SDL.mixerFormat = format;
    SDL.mixerNumChannels = channels;
    SDL.mixerChunkSize = chunksize;
    if (!SDL.parvonaPlayWebAudio) {
      SDL.parvonaPlayWebAudio = SDL.playWebAudio;
      SDL.playWebAudio = function(instance) {
        if (SDL.audioContext) return SDL.parvonaPlayWebAudio(instance);
        parvonaAudio.waiting = parvonaAudio.waiting.filter(function(i) { return !i.paused && i !== instance; });
        if (instance) parvonaAudio.waiting.push(instance);
      };
    }
    if (!SDL.audioContext) {
      parvonaAudio.gestures.forEach(function(type) { document.addEventListener(type, parvonaAudio.start, true); });
    }
    return 0;
  },

  Mix_LoadWAV_RW__deps: ['parvona_mix_load_base', '$SDL', '$FS', 'SDL_FreeRW'],
  Mix_LoadWAV_RW: function(id, freesrc) {
    if (SDL.audioContext) return _parvona_mix_load_base(id, freesrc);
    var rw = SDL.rwops[id];
    if (!rw) return 0;
    var bytes = null;
    try {
      bytes = rw.filename !== undefined ? FS.readFile(rw.filename).slice().buffer
                                        : HEAPU8.buffer.slice(rw.bytes, rw.bytes + rw.count);
    } catch (e) {
      bytes = null;
    }
    if (freesrc) _SDL_FreeRW(id);
    if (!bytes) return 0;
    SDL.audios.push({source: '', audio: undefined, webAudio: {onDecodeComplete: [], parvonaBytes: bytes}});
    return SDL.audios.length - 1;
  },

  // emscripten starts the new chunk over whatever the channel is playing; SDL_mixer stops
  // the channel first, so a new effect cuts off the one before on the game's one channel.
  Mix_PlayChannel__deps: ['parvona_mix_play_base', '$SDL'],
  Mix_PlayChannel: function(channel, id, loops) {
    var playing = channel >= 0 && SDL.channels ? SDL.channels[channel] : null;
    var chunk = SDL.audios[id];
    if (playing && playing.audio && chunk && (chunk.audio || chunk.webAudio)) {
      playing.audio.pause();
      playing.audio = null;
    }
    return _parvona_mix_play_base(channel, id, loops);
  },
  Mix_PlayChannelTimed: 'Mix_PlayChannel',
};

parvonaKeep(ParvonaSdlCompat, 'parvona_sdl_init_base', 'SDL_Init');
parvonaKeep(ParvonaSdlCompat, 'parvona_rw_from_file_base', 'SDL_RWFromFile');
parvonaKeep(ParvonaSdlCompat, 'parvona_mix_load_base', 'Mix_LoadWAV_RW');
parvonaKeep(ParvonaSdlCompat, 'parvona_mix_play_base', 'Mix_PlayChannel');

mergeInto(LibraryManager.library, ParvonaSdlCompat);
