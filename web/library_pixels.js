// The screen's pixels per CSS pixel as the game's window takes them: the page's capped
// ratio (TwinDayPage.pixelRatio, page.js) in place of the browser's own, so the canvas's
// backing store SDL sizes from it never grows past what the page allows.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    if (typeof TwinDayPage !== 'undefined') return TwinDayPage.pixelRatio();
    return window.devicePixelRatio || 1;
  },
});
