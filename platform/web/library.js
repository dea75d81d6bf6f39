// What the game asks of its page (index.html sets the Module hooks).
mergeInto(LibraryManager.library, {
  // A save was written to the store's folder; the page writes it back to
  // IndexedDB shortly.
  lanes_saves_changed: function() {
    if (Module['lanesSavesChanged']) Module['lanesSavesChanged']();
  },

  // The first frame is on screen: its time since navigation, for the benchmark.
  lanes_first_frame: function() {
    if (Module['lanesFirstFrameMs'] === undefined) Module['lanesFirstFrameMs'] = performance.now();
  },

  // The game asked to quit and has stopped.
  lanes_quit: function() {
    if (Module['lanesQuit']) Module['lanesQuit']();
  },

  // The script given to the page has ended.
  lanes_script_done: function() {
    document.title = 'done';
  },

  // The pixel ratio the canvas is drawn at: the page caps the screen's, so
  // a dense phone screen does not cost more pixels than it can fill.
  // SDL's audio calls these two from its inline JS, where the linker cannot
  // see them; SDL always asks for the pixel ratio, so they come with it.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function() {
    var r = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Module['lanesPixelRatio'] ? Module['lanesPixelRatio'](r) : r;
  },
});
