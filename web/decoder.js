// The page's pictures work: the browser's own decoder and PNG encoder. Run as a worker,
// off the page's thread; loaded into the page as a script (TwinDayPictures) where the
// browser's workers cannot draw (no OffscreenCanvas in them, older Safari), the same
// work on the page's thread.
// As a worker it first says whether it can draw here: { canDraw }. Then:
// Decoding: in { id, bytes } (a PNG, JPEG or WebP file); out { id, width, height, pixels }
// with the pixels as RGBA, 4 bytes a pixel, top row first, not premultiplied (what the
// game's textures take), or { id, error } when the file cannot be decoded. A 2D canvas
// keeps its pixels premultiplied: a pixel under 1/8 opaque may come back a level or two
// off in its colour, which nothing on screen shows.
// Encoding: in { id, encode: { width, height, withAlpha, pixels } } with the pixels as the
// game reads them back (RGBA, top row first, premultiplied); out { id, png, pixels } (the
// file, and the pixels it was made of, each an ArrayBuffer) with the alpha made straight
// (or every pixel opaque), or { id, error }.
'use strict';

const TwinDayPictures = (() => {
  // A canvas to draw on: an OffscreenCanvas where there is one, else the page's own.
  function canvasOf(width, height) {
    if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(width, height);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }
  const canDraw = () => typeof OffscreenCanvas !== 'undefined' || typeof document !== 'undefined';

  async function decode(bytes) {
    const bitmap = await createImageBitmap(new Blob([bytes]),
      { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const { width, height } = bitmap;
    const context = canvasOf(width, height).getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const pixels = context.getImageData(0, 0, width, height).data.buffer;
    return [{ width, height, pixels }, [pixels]];
  }

  async function encode({ width, height, withAlpha, pixels }) {
    const rgba = new Uint8ClampedArray(pixels);
    for (let i = 0; i < rgba.length; i += 4) {
      const a = rgba[i + 3];
      if (!withAlpha) {
        rgba[i + 3] = 255;
      } else if (a !== 0 && a !== 255) {
        for (let c = i; c < i + 3; c += 1) rgba[c] = Math.floor((rgba[c] * 255 + (a >> 1)) / a);
      }
    }
    const canvas = canvasOf(width, height);
    canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
    const blob = canvas.convertToBlob ? await canvas.convertToBlob({ type: 'image/png' })
      : await new Promise((resolve, reject) => canvas.toBlob(
        (b) => (b ? resolve(b) : reject(new Error('the browser made no PNG'))), 'image/png'));
    const png = await blob.arrayBuffer();
    return [{ png, pixels: rgba.buffer }, [png, rgba.buffer]];
  }

  // One message's work: [answer, what it moves].
  async function work({ bytes, encode: picture }) {
    try {
      return picture ? await encode(picture) : await decode(bytes);
    } catch (e) {
      return [{ error: String(e) }, []];
    }
  }

  return { canDraw, work };
})();

if (typeof document === 'undefined') {
  self.postMessage({ canDraw: TwinDayPictures.canDraw() });
  self.onmessage = async ({ data }) => {
    const [answer, moved] = await TwinDayPictures.work(data);
    self.postMessage({ id: data.id, ...answer }, moved);
  };
}
