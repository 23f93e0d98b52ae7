// SDL's renderer asks whether its render target's framebuffer is complete every time it
// draws into it. In a browser that question waits for the GPU to finish everything it was
// given so far (a round trip to its process): the photo's frame waited twice for it.
// WebGL promises the answer for what SDL draws into: a framebuffer whose only attachment
// is level 0 of a texture of RGBA bytes of a non-zero size is complete. The textures so
// specified, and the framebuffers with such a texture as their only attachment, are noted
// as SDL makes them (asking WebGL about an attachment would wait as well), and such a
// framebuffer is answered at once; any other is asked of the GPU.
mergeInto(LibraryManager.library, {
  $twindayRgba: '{ textures: new WeakSet(), framebuffers: new WeakMap() }',
  emscripten_glTexImage2D__deps: ['glTexImage2D', '$twindayRgba'],
  emscripten_glTexImage2D: function (target, level, internalFormat, width, height, border, format, type, pixels) {
    _glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    const texture = target === 0x0DE1 /* TEXTURE_2D */ && level === 0 ? GLctx.getParameter(GLctx.TEXTURE_BINDING_2D) : null;
    if (!texture) return;
    const rgba = width > 0 && height > 0 && format === 0x1908 /* RGBA */ && type === 0x1401 /* UNSIGNED_BYTE */ &&
      (internalFormat === 0x1908 || internalFormat === 0x8058 /* RGBA8 */);
    if (rgba) twindayRgba.textures.add(texture);
    else twindayRgba.textures.delete(texture);
  },
  emscripten_glFramebufferTexture2D__deps: ['glFramebufferTexture2D', '$twindayRgba'],
  emscripten_glFramebufferTexture2D: function (target, attachment, textureTarget, texture, level) {
    _glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
    const framebuffer = GLctx.getParameter(GLctx.FRAMEBUFFER_BINDING);
    if (!framebuffer) return;
    const only = attachment === 0x8CE0 /* COLOR_ATTACHMENT0 */ && textureTarget === 0x0DE1 && level === 0 && texture;
    const before = twindayRgba.framebuffers.get(framebuffer);
    if (only && (!before || before.onlyColour)) twindayRgba.framebuffers.set(framebuffer, { onlyColour: true, texture: GL.textures[texture] });
    else twindayRgba.framebuffers.set(framebuffer, { onlyColour: false });
  },
  emscripten_glFramebufferRenderbuffer__deps: ['glFramebufferRenderbuffer', '$twindayRgba'],
  emscripten_glFramebufferRenderbuffer: function (target, attachment, renderbufferTarget, renderbuffer) {
    _glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
    const framebuffer = GLctx.getParameter(GLctx.FRAMEBUFFER_BINDING);
    if (framebuffer) twindayRgba.framebuffers.set(framebuffer, { onlyColour: false });
  },
  emscripten_glCheckFramebufferStatus__deps: ['$twindayRgba'],
  emscripten_glCheckFramebufferStatus: function (target) {
    const framebuffer = GLctx.getParameter(GLctx.FRAMEBUFFER_BINDING);
    const noted = framebuffer && twindayRgba.framebuffers.get(framebuffer);
    if (noted && noted.onlyColour && twindayRgba.textures.has(noted.texture)) return GLctx.FRAMEBUFFER_COMPLETE;
    return GLctx.checkFramebufferStatus(target);
  },
});
