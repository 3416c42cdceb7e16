// The page around the game's module: the canvas and the text screen, the key
// events and the on-screen keys, dropped pictures and sessions, the replay
// link, the games kept in the browser and the end of a run. The module
// (minefield.js, built from web_host.cpp and page_api.cpp) calls the
// functions of MinefieldPage; the page calls the module's minefield_run and
// minefield_key.
'use strict';

var MinefieldPage = (function () {
  // What the page shares with the module: constants.js, written from the
  // game's headers at build time.
  var C = MinefieldConstants;
  var WIDTH = C.screenWidth, HEIGHT = C.screenHeight, COLUMNS = C.textColumns, ROWS = C.textRows;
  // minefield_key's answer, as page_api.cpp gives it.
  var KEY_DELIVERED = C.keyDelivered, KEY_TAKEN = C.keyTaken, KEY_FULLSCREEN = C.keyFullscreen;

  var stage, canvas, context, text, statusLine, ended, endedText, output, again;
  // The game's 640x480 frame in the canvas's byte order; the canvas's
  // pixels, and for a smooth picture where each of its columns and rows
  // takes its colour from (see scaleAxis).
  var frame = new Uint32Array(WIDTH * HEIGHT), image = null, pixels = null, columns = null, rows = null;
  var fit = { width: WIDTH, height: HEIGHT, up: 1, whole: true };
  var showing = 'canvas';
  var frames = 0;  // frames shown, for tools that wait for the game
  var running = false;
  var session = { replayed: false };  // the run's replay link has played
  var wake = null, wakeTimer = 0;
  var font = null;  // the text screen's, measured when it first shows
  var helpText = 'Arrows move, Space opens, Enter flags, Tab deals again, Esc goes back (or the on-screen ' +
                 'keys: Touch keys). Drop picture files (.vlk) for a skin, or a session file to watch it.';

  function byId(id) { return document.getElementById(id); }

  function setStatus(message) { statusLine.textContent = message; }

  // The window's rule, in device pixels: the picture fills the largest 4:3
  // area the stage holds, as the largest whole multiple of the screen where
  // that fills it, else scaled up by whole pixels and then smoothly down
  // (sharp bilinear), so it stays crisp at any size. Below 640x480 it is
  // scaled smoothly down rather than cropped.
  function fitScreen(width, height) {
    var scale = Math.max(1, Math.min(Math.floor(width / WIDTH), Math.floor(height / HEIGHT)));
    var tall = Math.min(height, Math.floor(width * 3 / 4));
    if (tall >= HEIGHT && tall <= HEIGHT * scale) {
      return { width: WIDTH * scale, height: HEIGHT * scale, up: scale, whole: true };
    }
    var wide = Math.floor((tall * 4 + 1) / 3);
    var up = Math.max(1, Math.ceil(wide / WIDTH), Math.ceil(tall / HEIGHT));
    return { width: wide, height: tall, up: up, whole: false };
  }

  // The text screen takes the picture's box: its font as wide as a
  // column, its rows stretched to the box's height so that block characters
  // join as on the PC's screen.
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var stageWidth = Math.round(stage.clientWidth * ratio), stageHeight = Math.round(stage.clientHeight * ratio);
    fit = fitScreen(stageWidth, stageHeight);
    // Whole multiples: the frame itself, scaled by the browser pixel for
    // pixel (image-rendering: pixelated). Else a pixel of the canvas for
    // each of the device's, so the browser adds no scaling of its own.
    canvas.width = fit.whole ? WIDTH : fit.width;
    canvas.height = fit.whole ? HEIGHT : fit.height;
    image = context.createImageData(canvas.width, canvas.height);
    pixels = new Uint32Array(image.data.buffer);
    if (!fit.whole) {
      columns = scaleAxis(fit.width, WIDTH, fit.up);
      rows = scaleAxis(fit.height, HEIGHT, fit.up);
    }
    canvas.style.width = fit.width / ratio + 'px';
    canvas.style.height = fit.height / ratio + 'px';
    canvas.style.left = Math.floor((stageWidth - fit.width) / 2) / ratio + 'px';
    // Upright with the on-screen keys below, the picture stands at the top,
    // the keys within the thumb's reach under it.
    var upright = document.body.classList.contains('touch') && window.innerHeight > window.innerWidth;
    canvas.style.top = (upright ? 0 : Math.floor((stageHeight - fit.height) / 2)) / ratio + 'px';
    // A canvas given its size is black again: the frame goes back on it,
    // once there is one.
    if (frames > 0) paint();
    if (font) layoutText();
  }

  function layoutText() {
    var ratio = window.devicePixelRatio || 1;
    var width = fit.width / ratio, height = fit.height / ratio;
    var fontSize = width / COLUMNS / font.width;
    var row = fontSize * font.height;
    text.style.fontSize = fontSize + 'px';
    text.style.lineHeight = row + 'px';
    text.style.width = width + 'px';
    text.style.height = row * ROWS + 'px';
    text.style.transform = 'scaleY(' + (height / ROWS / row) + ')';
  }

  // Sharp bilinear along one axis: the source's size pixels each made up
  // whole-pixel blocks, then sampled bilinearly at the centre of each of the
  // n target pixels: the two source pixels it lies between and the second
  // one's weight, in 256ths.
  function scaleAxis(n, size, up) {
    var total = size * up, first = new Int32Array(n), second = new Int32Array(n), weight = new Int32Array(n);
    for (var t = 0; t < n; ++t) {
      var at = Math.min(Math.max((t + 0.5) * total / n - 0.5, 0), total - 1);
      var block = Math.floor(at);
      first[t] = Math.floor(block / up);
      second[t] = Math.floor(Math.min(block + 1, total - 1) / up);
      weight[t] = Math.round((at - block) * 256);
    }
    return { first: first, second: second, weight: weight };
  }

  function blend(a, b, w) {
    if (w === 0 || a === b) return a;
    var v = 256 - w;
    return (((a & 0xFF) * v + (b & 0xFF) * w + 128) >> 8) |
           ((((a >> 8) & 0xFF) * v + ((b >> 8) & 0xFF) * w + 128) >> 8) << 8 |
           ((((a >> 16) & 0xFF) * v + ((b >> 16) & 0xFF) * w + 128) >> 8) << 16 | 0xFF000000;
  }

  // The frame's rows first to last - 1 onto the canvas by the rule of
  // fitScreen (all of them when not given): only the canvas's rows they
  // reach are made again.
  function paint(first, last) {
    if (first === undefined) {
      first = 0;
      last = HEIGHT;
    }
    if (fit.whole) {
      pixels.set(frame.subarray(first * WIDTH, last * WIDTH), first * WIDTH);
      context.putImageData(image, 0, 0, 0, first, WIDTH, last - first);
      return;
    }
    var width = fit.width, top = -1, bottom = 0;
    for (var y = 0; y < fit.height; ++y) {
      var r0 = rows.first[y], r1 = rows.second[y];
      if ((r0 < first || r0 >= last) && (r1 < first || r1 >= last)) continue;
      if (top < 0) top = y;
      bottom = y + 1;
      var above = r0 * WIDTH, below = r1 * WIDTH, wy = rows.weight[y], out = y * width;
      for (var x = 0; x < width; ++x) {
        var c0 = columns.first[x], c1 = columns.second[x], wx = columns.weight[x];
        pixels[out + x] = blend(blend(frame[above + c0], frame[above + c1], wx),
                                blend(frame[below + c0], frame[below + c1], wx), wy);
      }
    }
    if (top >= 0) context.putImageData(image, 0, 0, 0, top, width, bottom - top);
  }

  // The text screen's font: a character's width and its full height (a
  // block character's), for a font size of 1 pixel.
  function measureFont() {
    var probe = document.createElement('span');
    probe.style.font = '100px ' + getComputedStyle(text).fontFamily;
    probe.style.position = 'absolute';
    probe.style.visibility = 'hidden';
    probe.style.whiteSpace = 'pre';
    probe.textContent = '\u2588'.repeat(COLUMNS);
    document.body.appendChild(probe);
    var box = probe.getBoundingClientRect();
    document.body.removeChild(probe);
    font = box.width > 0 && box.height > 0 ? { width: box.width / COLUMNS / 100, height: box.height / 100 }
                                           : { width: 0.6, height: 1.2 };
  }

  function show(which) {
    document.body.dataset.frames = String(++frames);
    if (showing === which) return;
    showing = which;
    canvas.style.display = which === 'canvas' ? 'block' : 'none';
    text.style.display = which === 'text' ? 'block' : 'none';
    document.body.classList.toggle('closing', which === 'text');
  }

  // Rows first to last - 1 are new.
  function showCanvas(rgba, first, last) {
    if (last > first) {
      frame.set(new Uint32Array(rgba.buffer, rgba.byteOffset + first * WIDTH * 4, (last - first) * WIDTH),
                first * WIDTH);
      paint(first, last);
    }
    show('canvas');
    if (window.minefieldFirstFrame === undefined) {
      window.minefieldFirstFrame = performance.now();
      performance.mark('minefield-first-frame');
    }
  }

  function showText(html) {
    text.innerHTML = html;
    if (!font) {
      // Measured here, not at start: a forced layout the first frame
      // needn't wait for.
      measureFont();
      layoutText();
    }
    show('text');
  }

  // Asyncify's sleep: the game waits until a key is delivered or, for a
  // poll, the time is up.
  function sleep(wakeUp, timeout) {
    wake = wakeUp;
    if (timeout >= 0) wakeTimer = setTimeout(resume, timeout);
  }

  function resume() {
    if (wake === null) return;
    var wakeUp = wake;
    wake = null;
    clearTimeout(wakeTimer);
    wakeUp();
  }

  function modifiers(event) {
    return (event.ctrlKey ? C.domCtrl : 0) | (event.altKey ? C.domAlt : 0) | (event.shiftKey ? C.domShift : 0) |
           (event.metaKey ? C.domMeta : 0) | (event.getModifierState('NumLock') ? C.domNumLock : 0) |
           (event.repeat ? C.domRepeat : 0) | (event.getModifierState('AltGraph') ? C.domAltGraph : 0);
  }

  // One key press, typed or tapped, through the module's key table; its
  // answer's bits.
  function sendKey(code, key, mods) {
    // Straight to the exports: ccall, while the program sleeps, would
    // answer with a promise and take over the run's own.
    Module.stringToUTF8(code, Module._minefield_key_text(0), 64);
    Module.stringToUTF8(key, Module._minefield_key_text(1), 64);
    var answer = Module._minefield_key(mods);
    // Counted, as the frames are, for tools that follow the game.
    document.body.dataset.keys = String(Number(document.body.dataset.keys || 0) + 1);
    if (answer & KEY_FULLSCREEN) toggleFullscreen();
    if (answer & KEY_DELIVERED) {
      // Where the link left the game is old news once the player plays.
      if (session.replayed) {
        session.replayed = false;
        setStatus(helpText);
      }
      resume();
    }
    return answer;
  }

  // The browser keeps every key the game didn't take (its own commands,
  // keys while no game runs); a taken key's default (a scroll, a button's
  // click, focus moving on) is stopped.
  function onKeyDown(event) {
    if (!typedKey) {
      typedKey = true;
      showTouchKeys();
    }
    if (!running || event.isComposing) return;
    if (sendKey(event.code || '', event.key || '', modifiers(event)) & KEY_TAKEN) event.preventDefault();
  }

  // The on-screen keys: shown on a touch screen until a key is typed on a
  // keyboard; the Touch keys button decides instead once it is used, and is
  // remembered. A key held down repeats as a held key does.
  var touchScreen = false, typedKey = false, touchChoice = null;
  var REPEAT_DELAY = 500, REPEAT_EVERY = 33;
  var held = null;

  function storedItem(name) {
    try { return window.localStorage.getItem(name); } catch (error) { return null; }
  }

  function storeItem(name, value) {
    try {
      if (value === null) window.localStorage.removeItem(name); else window.localStorage.setItem(name, value);
      return true;
    } catch (error) { return false; }
  }

  function showTouchKeys() {
    var shown = touchChoice !== null ? touchChoice === 'on' : touchScreen && !typedKey;
    if (document.body.classList.contains('touch') !== shown) {
      document.body.classList.toggle('touch', shown);
      layout();
    }
    byId('touch-keys').setAttribute('aria-pressed', String(shown));
    byId('touch-keys').textContent = shown ? 'Touch keys: on' : 'Touch keys: off';
  }

  function release() {
    if (!held) return;
    clearTimeout(held.timer);
    held.button.classList.remove('down');
    held = null;
  }

  function pressTouchKey(event) {
    var button = event.currentTarget;
    // No focus moved, no click or text selection, no zoom.
    event.preventDefault();
    release();
    if (running) sendKey(button.dataset.code, button.dataset.key, 0);
    button.classList.add('down');
    held = { button: button, pointer: event.pointerId };
    var repeat = function () {
      if (running && held && held.button === button) sendKey(button.dataset.code, button.dataset.key, 32);
      if (held && held.button === button) held.timer = setTimeout(repeat, REPEAT_EVERY);
    };
    held.timer = setTimeout(repeat, REPEAT_DELAY);
  }

  // The picture and the on-screen keys go full screen together.
  function toggleFullscreen() {
    var app = byId('app');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (app.requestFullscreen) {
      app.requestFullscreen().catch(function () { setStatus('Full screen is not allowed here.'); });
    }
  }

  // Dropped pictures go where the game looks first; a dropped folder's
  // own pictures too, as a folder of pictures is a skin for the window.
  function collectFiles(dataTransfer) {
    var entries = [], files = [];
    var items = dataTransfer.items || [];
    for (var i = 0; i < items.length; ++i) {
      var entry = items[i].webkitGetAsEntry ? items[i].webkitGetAsEntry() : null;
      if (entry) {
        entries.push(entry);
      } else if (items[i].kind === 'file') {
        files.push(items[i].getAsFile());
      }
    }
    if (items.length === 0) files = Array.prototype.slice.call(dataTransfer.files || []);
    function fileOf(entry) {
      return new Promise(function (resolve) {
        entry.file(function (file) { resolve([file]); }, function () { resolve([]); });
      });
    }
    function folderFiles(folder) {
      var reader = folder.createReader(), found = [];
      return new Promise(function (resolve) {
        (function readSome() {
          reader.readEntries(function (some) {
            if (some.length === 0) {
              var own = found.filter(function (entry) { return entry.isFile; });
              Promise.all(own.map(fileOf)).then(function (lists) { resolve([].concat.apply([], lists)); });
              return;
            }
            found = found.concat(Array.prototype.slice.call(some));
            readSome();
          }, function () { resolve([]); });
        })();
      });
    }
    return Promise.all(entries.map(function (entry) {
      return entry.isDirectory ? folderFiles(entry) : entry.isFile ? fileOf(entry) : Promise.resolve([]);
    })).then(function (lists) {
      return files.filter(Boolean).concat.apply(files.filter(Boolean), lists);
    });
  }

  function takeSkin(files) {
    var pictures = files.filter(function (file) { return /\.vlk$/i.test(file.name) && file.name.indexOf('/') < 0; });
    var ignored = files.length - pictures.length;
    return Promise.all(pictures.map(function (file) {
      return file.arrayBuffer().then(function (data) {
        Module.FS.writeFile('/skin/' + file.name, new Uint8Array(data));
        return file.name;
      });
    })).then(function (names) {
      var message = names.length === 0 ? 'No pictures (.vlk) among the dropped files.'
          : 'Skin: ' + names.join(', ') + ': they show from the next time the game draws them.';
      if (names.length > 0 && ignored > 0) message += ' ' + ignored + ' other file(s) left out.';
      setStatus(message);
      return names;
    });
  }

  // A dropped session is watched as the window's --watch watches it: the
  // page starts anew with it.
  var SESSION_START = 'minefield session ';

  function takeDropped(files) {
    var sessions = files.filter(function (file) { return !/\.vlk$/i.test(file.name); });
    return Promise.all(sessions.map(function (file) {
      return file.size < 64 * 1024 * 1024 ? file.text() : Promise.resolve('');
    })).then(function (texts) {
      for (var i = 0; i < texts.length; ++i) {
        if (texts[i].slice(0, SESSION_START.length) === SESSION_START) {
          try { window.sessionStorage.setItem('minefield-watch', texts[i]); } catch (error) { /* too large */ }
          // A page that puts the runner's outputs in keeps doing so: the
          // module says what of the query stays.
          // (A plain export: ccall would answer with a promise while the
          // game sleeps.)
          var query = toModule(location.search);
          var kept = Module.UTF8ToString(Module._minefield_watch_query(query.where, query.length));
          Module._free(query.where);
          location.replace(location.pathname + kept);
          return;
        }
      }
      return takeSkin(files);
    });
  }

  function onDrop(event) {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (!Module.FS) return;
    collectFiles(event.dataTransfer).then(takeDropped).catch(function (error) {
      setStatus('The dropped files could not be read: ' + error);
    });
  }

  function base64(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // The runner's outputs, for tools: its --report and --console files and
  // the screen's colour numbers.
  function dump(report, pixels, console) {
    var contents = { report: report, screen: base64(pixels), console: console };
    Object.keys(contents).forEach(function (id) {
      var pre = byId(id);
      if (!pre) {
        pre = document.createElement('pre');
        pre.id = id;
        pre.hidden = true;
        document.body.appendChild(pre);
      }
      pre.textContent = contents[id];
    });
    document.body.dataset.dumps = String(Number(document.body.dataset.dumps || 0) + 1);
  }

  // The link's looks are done: what it played (its seed or its clock, as
  // the module read them) and how many looks.
  function replayDry(bursts, what) {
    var played = bursts === 0 ? '' : ', ' + bursts + (bursts === 1 ? ' burst' : ' bursts') + ' of keys played';
    setStatus(what + played + ': the game waits for a key. ' + helpText);
    session.replayed = true;
  }

  // What the run plays, as the module read the query.
  function playing(watching) {
    setStatus(watching ? 'Watching the session…' : 'Replaying the link…');
  }

  function standardOutput(textOut) { output.textContent += textOut; }

  function offerNewGame(message) {
    endedText.textContent = message;
    ended.style.display = 'block';
    again.focus();
  }

  // The picture the game opened last: the one a run-time error is about.
  var lastPicture = '';

  // The end in a player's words; the status itself is in the dump.
  function endInWords(status, noGraphics) {
    if (status === 0) return 'You quit. Play again?';
    if (status === 255) return 'You stopped the game with Ctrl+Break. Play again?';
    if (status === 1 && noGraphics) return 'The game stopped: the screen could not be opened.';
    if (/Runtime error/.test(output.textContent)) {
      return lastPicture ? 'The game stopped: picture ' + lastPicture + ' could not be read.'
                         : 'The game stopped: a picture could not be read.';
    }
    return status < 0 ? 'The page failed outside the game.' : 'The game stopped.';
  }

  // noGraphics: the link asked for a screen that can't be opened.
  function finished(status, noGraphics) {
    running = false;
    release();
    document.body.dataset.status = String(status);
    keepGame();
    setStatus('Ended.');
    offerNewGame(endInWords(status, noGraphics));
  }

  // The games played here, kept in the browser: each session's text under a
  // key of its own, and the list of them, the newest last, at most KEPT.
  var KEPT = 100;
  var game = null;  // { id, text }
  var keepTimer = 0;

  function keptGames() {
    try { return JSON.parse(storedItem('minefield-games') || '[]'); } catch (error) { return []; }
  }

  function sessionText(part) {
    if (!game) return;
    game.text += part;
    byId('download').disabled = false;
    byId('copy-link').disabled = false;
    if (!keepTimer) keepTimer = setTimeout(keepGame, 1000);
  }

  function keepGame() {
    clearTimeout(keepTimer);
    keepTimer = 0;
    if (!game || game.text === '') return;
    var list = keptGames();
    if (list.indexOf(game.id) < 0) list.push(game.id);
    while (list.length > KEPT) storeItem('minefield-game-' + list.shift(), null);
    // A full storage loses the oldest games first.
    while (!storeItem('minefield-game-' + game.id, game.text) && list.length > 1) {
      storeItem('minefield-game-' + list.shift(), null);
    }
    storeItem('minefield-games', JSON.stringify(list));
    byId('download').disabled = false;
    byId('copy-link').disabled = false;
  }

  function lastGameText() {
    if (game && game.text) return game.text;
    var list = keptGames();
    return list.length ? storedItem('minefield-game-' + list[list.length - 1]) || '' : '';
  }

  function twoDigits(n) { return (n < 10 ? '0' : '') + n; }

  function downloadGame() {
    keepGame();
    var textOut = lastGameText();
    if (!textOut) return;
    var when = new Date(game ? game.id : Date.now());
    var name = 'minefield-' + when.getFullYear() + twoDigits(when.getMonth() + 1) + twoDigits(when.getDate()) + '-' +
               twoDigits(when.getHours()) + twoDigits(when.getMinutes()) + twoDigits(when.getSeconds()) + '.session';
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([textOut], { type: 'text/plain' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    setStatus('The game is downloaded as ' + name + ': minefield --watch or minefield-replay --session play it.');
  }

  // Bytes into the module's memory, for a call that takes them with their
  // length; the caller frees them.
  function toModule(textIn) {
    var bytes = new TextEncoder().encode(textIn);
    var where = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, where);
    Module.HEAPU8[where + bytes.length] = 0;
    return { where: where, length: bytes.length };
  }

  // The game as a replay link: the module makes its query of the session's
  // clock readings and keys.
  function replayLink(textIn) {
    var bytes = toModule(textIn);
    var query = Module.UTF8ToString(Module._minefield_session_link(bytes.where, bytes.length));
    Module._free(bytes.where);
    return query ? location.origin + location.pathname + query : '';
  }

  function copyLink() {
    var link = replayLink(lastGameText());
    if (!link) return;
    document.body.dataset.replayLink = link;
    var told = function () { setStatus('The replay link is copied: it plays this game to where it stands now.'); };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(told, function () { setStatus('The replay link: ' + link); });
    } else {
      setStatus('The replay link: ' + link);
    }
  }

  function error(message) {
    setStatus('The game can\'t be played: ' + message);
  }

  function watchDone() {
    setStatus('The session is over: the game is yours. ' + helpText);
  }

  // A run: a new game (live), else what the page's query asks for (a replay
  // link, read by the module as minefield-replay reads its options) or a
  // dropped session to watch.
  function run(live) {
    var watch = '';
    if (!live) {
      try {
        watch = window.sessionStorage.getItem('minefield-watch') || '';
        window.sessionStorage.removeItem('minefield-watch');
      } catch (error) { /* none */ }
    }
    ended.style.display = 'none';
    output.textContent = '';
    delete document.body.dataset.status;
    // The outputs belong to the session that put them there.
    ['report', 'screen', 'console'].forEach(function (id) {
      var pre = byId(id);
      if (pre) pre.remove();
    });
    delete document.body.dataset.dumps;
    delete document.body.dataset.replayLink;
    running = true;
    lastPicture = '';
    game = { id: Date.now(), text: '' };
    session.replayed = false;
    setStatus(helpText);
    Module.ccall('minefield_run', 'number', ['string', 'string'], [live ? '' : location.search, watch],
                 { async: true })
        .then(function (status) {
          if (status === -2) {
            running = false;
            document.body.dataset.status = 'bad-link';
            offerNewGame('This link can\'t be played.');
          }
        }, function (failure) {
          running = false;
          setStatus('The game stopped: ' + failure);
          document.body.dataset.status = 'failed';
        });
  }

  function start() {
    stage = byId('stage');
    canvas = byId('canvas');
    text = byId('text');
    statusLine = byId('status');
    ended = byId('ended');
    endedText = byId('ended-text');
    output = byId('output');
    again = byId('again');
    context = canvas.getContext('2d', { alpha: false });
    touchScreen = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
    touchChoice = storedItem('minefield-touch-keys');
    showTouchKeys();
    layout();
    // The stage changes with the window and with the bar's lines.
    if (window.ResizeObserver) new ResizeObserver(layout).observe(stage); else window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
    window.addEventListener('keydown', onKeyDown, true);
    Array.prototype.forEach.call(document.querySelectorAll('.key'), function (button) {
      button.addEventListener('pointerdown', pressTouchKey);
      ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) { button.addEventListener(type, release); });
      button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    });
    window.addEventListener('blur', release);
    window.addEventListener('pagehide', keepGame);
    document.addEventListener('visibilitychange', keepGame);
    // The page's own buttons give the focus back: a key typed next goes to
    // the game, not to the button.
    function button(id, action) {
      byId(id).addEventListener('click', function (event) {
        event.currentTarget.blur();
        action();
      });
    }
    button('touch-keys', function () {
      touchChoice = document.body.classList.contains('touch') ? 'off' : 'on';
      storeItem('minefield-touch-keys', touchChoice);
      showTouchKeys();
    });
    button('download', downloadGame);
    button('copy-link', copyLink);
    if (keptGames().length) {
      byId('download').disabled = false;
      byId('copy-link').disabled = false;
    }
    // Where the browser has no full screen (iOS Safari), the page fills
    // the window as it is.
    if (!document.documentElement.requestFullscreen) byId('fullscreen').hidden = true;
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      window.addEventListener('load', function () {
        navigator.serviceWorker.register('sw.js').catch(function () { /* the page works online */ });
      });
    }
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
    document.addEventListener('drop', onDrop);
    button('fullscreen', toggleFullscreen);
    button('again', function () { run(true); });
  }

  return {
    start: start, run: run, showCanvas: showCanvas, showText: showText, sleep: sleep,
    standardOutput: standardOutput, replayDry: replayDry, playing: playing, dump: dump, finished: finished,
    error: error, takeSkin: takeSkin, sessionText: sessionText, watchDone: watchDone,
    openedFile: function (path) { if (/\.vlk$/i.test(path)) lastPicture = path.replace(/^.*\//, ''); },
  };
})();

var Module = {
  print: function (line) { console.log(line); },
  printErr: function (line) { console.warn(line); },
  // The module or its pictures could not be loaded (a page opened as a
  // file, a server gone): say so instead of "Loading…" for ever.
  onAbort: function (what) { MinefieldPage.error('the game could not be loaded: ' + what); },
  onRuntimeInitialized: function () {
    // Which picture the game opened last, for the end's words: the module
    // opens every file through FS.open.
    var open = Module.FS.open;
    Module.FS.open = function (path) {
      var stream = open.apply(this, arguments);
      if (typeof path === 'string') MinefieldPage.openedFile(path);
      return stream;
    };
    if (!Module.ccall('minefield_prepare', 'number', [], [])) {
      MinefieldPage.error('the module\'s file system could not be set up');
      return;
    }
    MinefieldPage.run(false);
  },
};

// The script stands after the page's elements, before the module's script.
MinefieldPage.start();
// Until the game runs, a failure to load it is what the page shows.
window.addEventListener('error', function (event) {
  if (!Module.calledRun && location.protocol !== 'file:') {
    MinefieldPage.error('the game could not be loaded: ' + event.message);
  }
});
if (location.protocol === 'file:') {
  MinefieldPage.error('a page opened as a file may not load its module: serve the folder (make serve)');
}
