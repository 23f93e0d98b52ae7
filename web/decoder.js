// The page's pictures worker: the browser's own decoder and PNG encoder, off the page's
// thread.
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

async function decode(bytes) {
  const bitmap = await createImageBitmap(new Blob([bytes]),
    { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  const { width, height } = bitmap;
  const context = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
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
  const canvas = new OffscreenCanvas(width, height);
  canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
  const png = await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer();
  return [{ png, pixels: rgba.buffer }, [png, rgba.buffer]];
}

self.onmessage = async ({ data: { id, bytes, encode: picture } }) => {
  try {
    const [answer, moved] = picture ? await encode(picture) : await decode(bytes);
    self.postMessage({ id, ...answer }, moved);
  } catch (e) {
    self.postMessage({ id, error: String(e) });
  }
};
