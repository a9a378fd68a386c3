// Under node (the trace tool) there is no page: the few browser objects that emscripten's SDL
// touches at start-up, doing nothing. Pictures drawn here are not kept; the trace needs none.
if (typeof document === 'undefined') {
  var parvonaNothing = function() {};
  var parvonaImage = function(w, h) {
    return {width: w, height: h, data: new Uint8ClampedArray(Math.max(0, w * h * 4))};
  };
  var parvonaContext = function() {
    return {
      globalAlpha: 1,
      globalCompositeOperation: 'source-over',
      getImageData: function(x, y, w, h) { return parvonaImage(w, h); },
      createImageData: function(w, h) { return parvonaImage(w, h); },
      putImageData: parvonaNothing,
      drawImage: parvonaNothing,
      fillRect: parvonaNothing,
      save: parvonaNothing,
      restore: parvonaNothing,
    };
  };
  var parvonaCanvas = function() {
    return {
      width: 0,
      height: 0,
      style: {setProperty: parvonaNothing, removeProperty: parvonaNothing},
      addEventListener: parvonaNothing,
      removeEventListener: parvonaNothing,
      getContext: parvonaContext,
    };
  };
  globalThis.ImageData = function(data, w, h) {
    this.data = data;
    this.width = w;
    this.height = h;
  };
  globalThis.window = globalThis;
  globalThis.addEventListener = parvonaNothing;
  globalThis.removeEventListener = parvonaNothing;
  globalThis.document = {
    title: '',
    addEventListener: parvonaNothing,
    removeEventListener: parvonaNothing,
    hasFocus: function() { return false; },
    createElement: parvonaCanvas,
  };
  Module['canvas'] = parvonaCanvas();
}
