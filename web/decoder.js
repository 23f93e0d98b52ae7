// The page's picture decoder, a worker: the browser's own decoder, off the page's thread.
// In: { id, bytes } (a PNG, JPEG or WebP file). Out: { id, width, height, pixels } with
// the pixels as RGBA, 4 bytes a pixel, top row first, not premultiplied (what the game's
// textures take), or { id, error } when the file cannot be decoded. A 2D canvas keeps its
// pixels premultiplied: a pixel under 1/8 opaque may come back a level or two off in
// its colour, which nothing on screen shows.
'use strict';

self.onmessage = async ({ data: { id, bytes } }) => {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes]),
      { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const { width, height } = bitmap;
    const context = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const pixels = context.getImageData(0, 0, width, height).data.buffer;
    self.postMessage({ id, width, height, pixels }, [pixels]);
  } catch (e) {
    self.postMessage({ id, error: String(e) });
  }
};
