// TwinDayAlbum — the grown-ups' corner: the photos and certificates the album keeps
// (TwinDayHost.list), each with its date, to download or delete.
//
// A small round button in the page's top-left corner, where no scene has a button,
// opens it only after a press held for two seconds: its ring fills while the finger or
// the mouse stays down on it, a shorter press drains the ring and does nothing, so a
// child tapping about does not open it. The panel covers the game: while it is open,
// no touch, click or key reaches the game; closing it (the round × or Escape) gives the
// game back as it was. Deleting asks once more inside the panel (no browser dialog a
// child could dismiss with a tap). Everything here is page markup above the canvas, so
// the game's own photo never shows it.
'use strict';

const TwinDayAlbum = (() => {
  const HOLD_MS = 2000;
  const RING = 2 * Math.PI * 19;  // the progress ring's length (radius 19 in a 48 box)

  // A string of pennants in the colours of the game's own bunting.
  const BUNTING = 'data:image/svg+xml,' + encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 16"><path d="M0 2h100" stroke="#7a4a3a" stroke-width="1.2"/>' +
    ['#ff8fbe', '#7fc2f5', '#ffd966', '#6fcf9f', '#c9a8f0'].map((c, i) =>
      `<path d="M${i * 20 + 3} 2h14l-7 12z" fill="${c}" stroke="#7a4a3a" stroke-width="1" stroke-linejoin="round"/>`).join('') +
    '</svg>');

  const STYLE = `
    #grownups, #album, #album * { box-sizing: border-box; }
    #grownups {
      position: fixed; z-index: 10; top: max(6px, env(safe-area-inset-top)); left: max(6px, env(safe-area-inset-left));
      width: 34px; height: 34px; padding: 0; border: 0; border-radius: 50%; background: none;
      opacity: 0.55; cursor: pointer; touch-action: none; user-select: none; -webkit-user-select: none;
      -webkit-touch-callout: none; -webkit-tap-highlight-color: transparent;
      transition: opacity 0.2s, transform 0.2s;
    }
    #grownups[hidden] { display: none; }
    #grownups svg { display: block; width: 100%; height: 100%; overflow: visible; }
    #grownups .track { fill: #fffcef; stroke: #ffd0e4; stroke-width: 5; }
    #grownups .fill { fill: none; stroke: #ff8fbe; stroke-width: 5; stroke-linecap: round;
      stroke-dasharray: ${RING}; stroke-dashoffset: ${RING}; transform: rotate(-90deg); transform-origin: 24px 24px;
      transition: stroke-dashoffset 0.3s ease-out; }
    #grownups .edge { fill: none; stroke: #7a4a3a; stroke-width: 2; }
    #grownups.holding { opacity: 1; transform: scale(1.2); }
    #grownups.holding .fill { transition: none; }
    #grownups:focus-visible { outline: 3px solid #7fc2f5; outline-offset: 2px; opacity: 1; }

    #album[hidden], #album [hidden] { display: none !important; }
    #album {
      position: fixed; inset: 0; z-index: 20; display: flex; align-items: center; justify-content: center;
      padding: max(10px, env(safe-area-inset-top)) max(10px, env(safe-area-inset-right))
               max(10px, env(safe-area-inset-bottom)) max(10px, env(safe-area-inset-left));
      background: rgba(122, 74, 58, 0.45); touch-action: pan-y;
      font: 16px/1.3 Comfortaa, Nunito, "Varela Round", ui-rounded, "Trebuchet MS", system-ui, sans-serif;
      color: #7a4a3a; user-select: none; -webkit-user-select: none; -webkit-tap-highlight-color: transparent;
    }
    .album-card {
      display: flex; flex-direction: column; width: min(860px, 100%); max-height: 100%;
      background: #fff6fa; border: 3px solid #7a4a3a; border-radius: 24px; overflow: hidden;
      box-shadow: 0 8px 0 rgba(122, 74, 58, 0.25);
    }
    .album-top {
      display: flex; align-items: center; gap: 10px; padding: 20px 12px 10px 18px;
      border-bottom: 3px solid #7a4a3a; background: url("${BUNTING}") repeat-x 0 0 / 100px 16px, #ffd0e4;
    }
    .album-top svg { width: 30px; height: 30px; flex: none; }
    .album-top h1 { flex: 1; margin: 0; font-size: 22px; font-weight: 700; }
    .album-round {
      flex: none; width: 44px; height: 44px; padding: 0; border: 3px solid #7a4a3a; border-radius: 50%;
      background: #fffcef; color: #7a4a3a; font: inherit; font-size: 26px; font-weight: 700; line-height: 1;
      cursor: pointer; box-shadow: 0 3px 0 #7a4a3a;
    }
    .album-round:active { transform: translateY(2px); box-shadow: 0 1px 0 #7a4a3a; }
    .album-note { margin: 0; padding: 8px 18px 0; font-size: 13px; opacity: 0.85; }
    .album-body { overflow-y: auto; -webkit-overflow-scrolling: touch; padding: 12px 16px 16px; touch-action: pan-y; }
    .album-list {
      list-style: none; margin: 0; padding: 0; display: grid; gap: 14px;
      grid-template-columns: repeat(auto-fill, minmax(210px, 1fr));
    }
    .album-item {
      display: flex; flex-direction: column; gap: 8px; padding: 8px; background: #fff;
      border: 2px solid #7a4a3a; border-radius: 16px; box-shadow: 0 3px 0 rgba(122, 74, 58, 0.2);
    }
    .album-thumb {
      display: block; width: 100%; aspect-ratio: 4 / 3; object-fit: cover; border-radius: 10px;
      background: #fff0f7; border: 2px solid #ffd0e4;
    }
    .album-meta { display: flex; align-items: center; gap: 6px; flex-wrap: wrap; font-size: 14px; }
    .album-unkept { padding: 2px 8px; border-radius: 10px; background: #ffe0d0; color: #a03a1a; font-weight: bold; }
    .album-kind { padding: 1px 8px; border-radius: 999px; font-size: 12px; font-weight: 700; background: #bfe2ff; }
    .album-kind.certificate { background: #fff6c0; }
    .album-actions, .album-confirm { display: flex; align-items: center; gap: 8px; }
    .album-confirm span { flex: 1; font-weight: 700; }
    .album-btn {
      display: inline-flex; align-items: center; justify-content: center; gap: 6px; flex: 1;
      min-height: 40px; padding: 4px 10px; border: 2px solid #7a4a3a; border-radius: 12px;
      font: inherit; font-size: 15px; font-weight: 700; color: #7a4a3a; text-decoration: none;
      cursor: pointer; box-shadow: 0 3px 0 #7a4a3a; background: #fffcef;
    }
    .album-btn:active { transform: translateY(2px); box-shadow: 0 1px 0 #7a4a3a; }
    .album-btn svg { width: 18px; height: 18px; flex: none; }
    .album-save { background: #c8f0da; }
    .album-delete, .album-yes { background: #ffd6d6; }
    .album-confirm .album-btn { flex: none; }
    .album-empty { margin: 18px 0; text-align: center; font-size: 17px; }
    .album-empty svg { display: block; margin: 0 auto 8px; width: 64px; height: 64px; }
    #album button:focus-visible, #album a:focus-visible { outline: 3px solid #7fc2f5; outline-offset: 2px; }

    /* A phone held sideways: one row for each picture, its date and its buttons. */
    @media (max-height: 480px) {
      #grownups { width: 28px; height: 28px; top: max(4px, env(safe-area-inset-top)); left: max(4px, env(safe-area-inset-left)); }
      #album { font-size: 14px; }
      .album-top { padding: 16px 8px 4px 14px; }
      .album-top h1 { font-size: 18px; }
      .album-top svg { width: 24px; height: 24px; }
      .album-round { width: 36px; height: 36px; font-size: 22px; }
      .album-note { padding-top: 4px; font-size: 12px; }
      .album-body { padding: 8px 10px 10px; }
      .album-list { grid-template-columns: 1fr; gap: 8px; }
      .album-item { display: grid; grid-template-columns: 88px minmax(0, 1fr) auto; align-items: center; gap: 4px 10px; padding: 6px; }
      .album-meta { font-size: 13px; }
      .album-btn { min-height: 36px; font-size: 14px; padding: 2px 10px; }
    }
  `;

  const ICONS = {
    // The corner: a little framed picture with a heart, inside the ring.
    corner: `<svg viewBox="0 0 48 48" aria-hidden="true">
      <circle class="track" cx="24" cy="24" r="19"/>
      <circle class="fill" cx="24" cy="24" r="19"/>
      <circle class="edge" cx="24" cy="24" r="22"/>
      <rect x="14.5" y="16" width="19" height="16" rx="3" fill="#fff" stroke="#7a4a3a" stroke-width="2"/>
      <path d="M24 28.5c-3.2-2.2-4.6-3.7-4.6-5.4a2.3 2.3 0 0 1 4.6-.6 2.3 2.3 0 0 1 4.6.6c0 1.7-1.4 3.2-4.6 5.4z" fill="#ff8fbe"/>
    </svg>`,
    camera: `<svg viewBox="0 0 32 32" aria-hidden="true">
      <rect x="3" y="9" width="26" height="18" rx="5" fill="#bfe2ff" stroke="#7a4a3a" stroke-width="2.2"/>
      <path d="M11 9l2-3.5h6L21 9" fill="#ffd0e4" stroke="#7a4a3a" stroke-width="2.2" stroke-linejoin="round"/>
      <circle cx="16" cy="18" r="5.2" fill="#fff" stroke="#7a4a3a" stroke-width="2.2"/>
      <circle cx="16" cy="18" r="2.2" fill="#7fc2f5"/>
    </svg>`,
    save: `<svg viewBox="0 0 20 20" aria-hidden="true"><path d="M10 3v9m-4-4 4 4 4-4M4 16h12" fill="none"
      stroke="#7a4a3a" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/></svg>`,
    bin: `<svg viewBox="0 0 20 20" aria-hidden="true"><path d="M4 6h12M8 6V4h4v2M5.5 6l1 10h7l1-10" fill="none"
      stroke="#7a4a3a" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/></svg>`,
  };

  let corner;
  let panel;
  let list;
  let empty;
  let urls = [];        // object URLs of the pictures on show, freed when the list goes
  let hold = null;      // the press being held on the corner: {pointerId, start, timer, frame}
  let showing = 0;      // counts renders, so that a slow one never overwrites a newer one

  function element(tag, attributes = {}, html = '') {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
    if (html) e.innerHTML = html;
    return e;
  }

  // ---- The held press -------------------------------------------------------------
  function setFill(share) {
    const f = Math.max(0, Math.min(1, share));
    corner.querySelector('.fill').style.strokeDashoffset = String(RING * (1 - f));
    corner.dataset.held = f.toFixed(2);
  }

  function startHold(pointerId) {
    if (hold || isOpen()) return;
    hold = { pointerId, start: performance.now() };
    corner.classList.add('holding');
    hold.timer = setTimeout(() => {
      endHold();
      open();
    }, HOLD_MS);
    const draw = () => {
      if (!hold) return;
      setFill((performance.now() - hold.start) / HOLD_MS);
      hold.frame = requestAnimationFrame(draw);
    };
    draw();
  }

  function endHold() {
    if (!hold) return;
    clearTimeout(hold.timer);
    cancelAnimationFrame(hold.frame);
    hold = null;
    corner.classList.remove('holding');
    setFill(0);  // drains, by the ring's transition
  }

  function bindCorner() {
    corner.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      try { corner.setPointerCapture(e.pointerId); } catch (ignored) { /* a pointer already gone */ }
      startHold(e.pointerId);
    });
    const release = (e) => { if (hold && hold.pointerId === e.pointerId) endHold(); };
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) corner.addEventListener(type, release);
    // A finger sliding off the button lets go of it.
    corner.addEventListener('pointermove', (e) => {
      if (!hold || hold.pointerId !== e.pointerId) return;
      const box = corner.getBoundingClientRect();
      const margin = 16;
      if (e.clientX < box.left - margin || e.clientX > box.right + margin ||
          e.clientY < box.top - margin || e.clientY > box.bottom + margin) endHold();
    });
    // A keyboard holds Enter or Space just as long.
    corner.addEventListener('keydown', (e) => {
      if ((e.key === 'Enter' || e.key === ' ') && !e.repeat) startHold('key');
      if (e.key === 'Enter' || e.key === ' ') e.preventDefault();
    });
    corner.addEventListener('keyup', (e) => { if (hold && hold.pointerId === 'key') endHold(); });
    corner.addEventListener('blur', () => { if (hold && hold.pointerId === 'key') endHold(); });
    corner.addEventListener('click', (e) => e.preventDefault());  // a click alone does nothing
  }

  // ---- The panel ------------------------------------------------------------------
  function isOpen() {
    return panel && !panel.hidden;
  }

  function open() {
    if (isOpen()) return;
    panel.hidden = false;
    corner.hidden = true;
    panel.querySelector('.album-close').focus();
    show();
  }

  function close() {
    if (!isOpen()) return;
    panel.hidden = true;
    corner.hidden = false;
    clearList();
    const canvas = document.getElementById('canvas');
    if (canvas) canvas.focus({ preventScroll: true });
  }

  function clearList() {
    for (const url of urls) URL.revokeObjectURL(url);
    urls = [];
    list.replaceChildren();
  }

  function when(date) {
    if (!date) return '';
    return date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
  }

  function item(photo) {
    const url = URL.createObjectURL(photo.blob);
    urls.push(url);
    const li = element('li', { class: 'album-item', 'data-name': photo.name });
    if (photo.inGame) li.dataset.inGame = '';
    const img = element('img', { class: 'album-thumb', src: url, alt: '', loading: 'lazy', decoding: 'async', draggable: 'false' });
    const meta = element('div', { class: 'album-meta' });
    if (photo.kind) {
      meta.append(element('span', { class: `album-kind ${photo.kind}` }, photo.kind === 'certificate' ? 'Certificate' : 'Photo'));
    }
    const time = element('time', photo.taken ? { datetime: photo.taken.toISOString() } : {});
    time.textContent = photo.taken ? when(photo.taken) : photo.name;
    meta.append(time);
    if (photo.unkept) {
      // The browser's storage refused it: it lasts only while this page is open.
      meta.append(element('span', { class: 'album-unkept' }, 'Not kept by this browser: save it now'));
    }

    const actions = element('div', { class: 'album-actions' });
    const save = element('a', { class: 'album-btn album-save', href: url, download: photo.name }, `${ICONS.save}<span>Save</span>`);
    const del = element('button', { class: 'album-btn album-delete', type: 'button' }, `${ICONS.bin}<span>Delete</span>`);
    actions.append(save, del);

    const confirm = element('div', { class: 'album-confirm', hidden: '' });
    const ask = element('span');
    ask.textContent = 'Delete?';
    const yes = element('button', { class: 'album-btn album-yes', type: 'button' }, 'Yes');
    const no = element('button', { class: 'album-btn album-no', type: 'button' }, 'No');
    confirm.append(ask, yes, no);

    del.addEventListener('click', () => {
      actions.hidden = true;
      confirm.hidden = false;
      no.focus();
    });
    no.addEventListener('click', () => {
      confirm.hidden = true;
      actions.hidden = false;
      del.focus();
    });
    yes.addEventListener('click', () => {
      yes.disabled = true;
      TwinDayHost.remove(photo.name, photo.inGame).catch((e) => {
        console.error(`twinday album: cannot delete ${photo.name}: ${e}`);
        yes.disabled = false;
      });  // the album tells the panel it changed; it shows the list again
    });

    li.append(img, meta, actions, confirm);
    return li;
  }

  function showEmpty(text) {
    empty.querySelector('span').textContent = text;
    empty.hidden = false;
  }

  // Lists the album, newest first.
  function show() {
    const mine = ++showing;
    const host = typeof TwinDayHost !== 'undefined' ? TwinDayHost : null;
    const listing = host ? host.list() : Promise.reject(new Error('no host'));
    // The album's pictures, and any the game had to keep itself (storage full or refused).
    const copies = host ? host.gameCopies() : [];
    listing.catch((e) => {
      if (!copies.length) throw e;
      console.error(`twinday album: ${e}; only the game's own copies are shown`);
      return [];
    }).then((kept) => {
      const photos = kept.concat(copies).sort((a, b) => (a.taken || 0) - (b.taken || 0));
      if (mine !== showing || !isOpen()) return;
      clearList();
      empty.hidden = true;
      for (const photo of photos.slice().reverse()) list.append(item(photo));
      if (!photos.length) showEmpty('No photos yet.');
    }).catch((e) => {
      if (mine !== showing || !isOpen()) return;
      console.error(`twinday album: cannot read the photos: ${e}`);
      clearList();
      showEmpty('This browser keeps no photos here.');
    });
  }

  // Nothing in the panel reaches the game: it stops every input event on its way up
  // to the document and window, where the game's own listeners may be.
  function keepFromGame(node) {
    const types = ['pointerdown', 'pointerup', 'pointermove', 'pointercancel', 'mousedown', 'mouseup',
      'mousemove', 'click', 'dblclick', 'contextmenu', 'wheel', 'touchstart', 'touchmove', 'touchend',
      'touchcancel', 'keydown', 'keyup', 'keypress'];
    for (const type of types) node.addEventListener(type, (e) => e.stopPropagation());
  }

  function build() {
    const style = element('style');
    style.textContent = STYLE;
    document.head.append(style);

    corner = element('button', { id: 'grownups', type: 'button', 'aria-label': 'Grown-ups: hold for two seconds to see the photos' },
      ICONS.corner);
    setFill(0);
    bindCorner();
    keepFromGame(corner);
    corner.addEventListener('contextmenu', (e) => e.preventDefault());

    panel = element('div', { id: 'album', role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'album-title', hidden: '' });
    panel.innerHTML = `
      <div class="album-card">
        <div class="album-top">${ICONS.camera}<h1 id="album-title">Photos</h1>
          <button class="album-round album-close" type="button" aria-label="Close">&times;</button></div>
        <p class="album-note">Kept in this browser on this device. Save keeps a copy.</p>
        <div class="album-body">
          <p class="album-empty" hidden>${ICONS.camera}<span></span></p>
          <ul class="album-list"></ul>
        </div>
      </div>`;
    list = panel.querySelector('.album-list');
    empty = panel.querySelector('.album-empty');
    panel.querySelector('.album-close').addEventListener('click', close);
    panel.addEventListener('keydown', (e) => { if (e.key === 'Escape') close(); });
    panel.addEventListener('contextmenu', (e) => e.preventDefault());
    keepFromGame(panel);

    document.body.append(corner, panel);
    window.addEventListener('twinday-album', () => { if (isOpen()) show(); });
  }

  build();
  return { open, close, isOpen };
})();
