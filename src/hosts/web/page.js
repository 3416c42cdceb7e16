// The page around the game's module: the canvas and the text screen, the key
// events, dropped pictures, the replay link and the end of a run. The module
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
  // minefield_run's flags.
  var RUN_REPLAY = C.runReplay, RUN_DUMP = C.runDump, RUN_NO_GRAPHICS = C.runNoGraphics;

  var stage, canvas, context, image, text, statusLine, ended, endedText, output, again;
  var showing = 'canvas';
  var frames = 0;  // frames shown, for tools that wait for the game
  var running = false;
  var session = { seed: 0 };  // the run's replay link, if any
  var wake = null, wakeTimer = 0;
  var font = { width: 0.6, height: 1.2 };  // the text screen's, measured at start
  var helpText = 'Arrows move, Space opens, Enter flags, Tab deals again, Esc goes back. ' +
                 'Drop picture files (.vlk) here for a skin.';

  function byId(id) { return document.getElementById(id); }

  function setStatus(message) { statusLine.textContent = message; }

  // The largest whole multiple of the screen that fits, in device pixels,
  // so that every game pixel is a square of k by k. The text screen takes
  // the same box: its font as wide as a column, its rows stretched to the
  // box's height so that block characters join as on the PC's screen.
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / WIDTH,
                                                stage.clientHeight * ratio / HEIGHT)));
    var width = WIDTH * scale / ratio, height = HEIGHT * scale / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    var fontSize = width / COLUMNS / font.width;
    var row = fontSize * font.height;
    text.style.fontSize = fontSize + 'px';
    text.style.lineHeight = row + 'px';
    text.style.width = width + 'px';
    text.style.height = row * ROWS + 'px';
    text.style.transform = 'scaleY(' + (height / ROWS / row) + ')';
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
    if (box.width > 0 && box.height > 0) font = { width: box.width / COLUMNS / 100, height: box.height / 100 };
  }

  function show(which) {
    document.body.dataset.frames = String(++frames);
    if (showing === which) return;
    showing = which;
    canvas.style.display = which === 'canvas' ? 'block' : 'none';
    text.style.display = which === 'text' ? 'block' : 'none';
  }

  // Rows first to last - 1 are new.
  function showCanvas(rgba, first, last) {
    if (last > first) {
      image.data.set(rgba.subarray(first * WIDTH * 4, last * WIDTH * 4), first * WIDTH * 4);
      context.putImageData(image, 0, 0, 0, first, WIDTH, last - first);
    }
    show('canvas');
    if (window.minefieldFirstFrame === undefined) {
      window.minefieldFirstFrame = performance.now();
      performance.mark('minefield-first-frame');
    }
  }

  function showText(html) {
    text.innerHTML = html;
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

  function onKeyDown(event) {
    if (!running || event.isComposing) return;
    // Straight to the exports: ccall, while the program sleeps, would
    // answer with a promise and take over the run's own.
    Module.stringToUTF8(event.code || '', Module._minefield_key_text(0), 64);
    Module.stringToUTF8(event.key || '', Module._minefield_key_text(1), 64);
    var answer = Module._minefield_key(modifiers(event));
    if (answer & KEY_TAKEN) event.preventDefault();
    if (answer & KEY_FULLSCREEN) toggleFullscreen();
    if (answer & KEY_DELIVERED) {
      // Where the link left the game is old news once the player plays.
      if (session.replayed) {
        session.replayed = false;
        setStatus(helpText);
      }
      resume();
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () { setStatus('Full screen is not allowed here.'); });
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

  function onDrop(event) {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (!Module.FS) return;
    collectFiles(event.dataTransfer).then(takeSkin).catch(function (error) {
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

  function replayDry(bursts) {
    var played = bursts === 0 ? '' : ', ' + bursts + (bursts === 1 ? ' burst' : ' bursts') + ' of keys played';
    setStatus('Seed ' + session.seed + played + ': the game waits for a key. ' + helpText);
    session.replayed = true;
  }

  function standardOutput(textOut) { output.textContent += textOut; }

  function offerNewGame(message) {
    endedText.textContent = message;
    ended.style.display = 'block';
    again.focus();
  }

  function finished(status) {
    running = false;
    document.body.dataset.status = String(status);
    setStatus('Ended.');
    offerNewGame(status < 0 ? 'The page failed outside the game.'
                            : 'The game has ended with exit status ' + status + '.');
  }

  function error(message) {
    setStatus('The game can\'t be played: ' + message);
  }

  // The replay link's seed: a whole number, counted modulo 2^32 like the
  // runner's --seed.
  function parseSeed(textIn) {
    if (!/^[0-9]{1,20}$/.test(textIn)) return null;
    return Number(BigInt(textIn) % 4294967296n);
  }

  function run(live) {
    var params = new URLSearchParams(live ? '' : location.search);
    var replay = params.has('seed') || params.has('keys');
    var seed = 0;
    if (params.has('seed')) {
      seed = parseSeed(params.get('seed'));
      if (seed === null) {
        error('seed takes a whole number, not \'' + params.get('seed') + '\'');
        document.body.dataset.status = 'bad-link';
        offerNewGame('This link can\'t be played.');
        return;
      }
    }
    session = { seed: seed };
    var flags = (replay ? RUN_REPLAY : 0) | (params.get('dump') === '1' ? RUN_DUMP : 0) |
                (params.get('nographics') === '1' ? RUN_NO_GRAPHICS : 0);
    ended.style.display = 'none';
    output.textContent = '';
    delete document.body.dataset.status;
    // The outputs belong to the session that put them there.
    ['report', 'screen', 'console'].forEach(function (id) {
      var pre = byId(id);
      if (pre) pre.remove();
    });
    delete document.body.dataset.dumps;
    running = true;
    setStatus(replay ? 'Replaying the link…' : helpText);
    Module.ccall('minefield_run', 'number', ['number', 'string', 'number'],
                 [seed, params.get('keys') || '', flags], { async: true })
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
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    context = canvas.getContext('2d', { alpha: false });
    image = context.createImageData(WIDTH, HEIGHT);
    measureFont();
    layout();
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
    window.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', function () { document.body.classList.remove('dropping'); });
    document.addEventListener('drop', onDrop);
    byId('fullscreen').addEventListener('click', function (event) {
      event.currentTarget.blur();
      toggleFullscreen();
    });
    again.addEventListener('click', function (event) {
      event.currentTarget.blur();
      run(true);
    });
  }

  return {
    start: start, run: run, showCanvas: showCanvas, showText: showText, sleep: sleep,
    standardOutput: standardOutput, replayDry: replayDry, dump: dump, finished: finished,
    error: error, takeSkin: takeSkin,
  };
})();

var Module = {
  print: function (line) { console.log(line); },
  printErr: function (line) { console.warn(line); },
  // The module or its pictures could not be loaded (a page opened as a
  // file, a server gone): say so instead of "Loading…" for ever.
  onAbort: function (what) { MinefieldPage.error('the game could not be loaded: ' + what); },
  onRuntimeInitialized: function () {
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
