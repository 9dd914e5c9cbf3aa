// The page around the game: the stored settings in IndexedDB, the lock that keeps a second tab from
// undoing the first, the back gesture, sound after the first gesture, and (for tests and
// benchmarks) a play script from the query with its result read back as window.lumiResult.
if (typeof window !== 'undefined' && typeof importScripts !== 'function') (function () {
  var query = new URLSearchParams(location.search);
  var status = document.getElementById('status');
  var log = [];
  window.lumiLog = log;
  window.lumiTimes = { navigation: 0 };
  Module.arguments = Module.arguments || [];
  if (query.get('lang')) Module.arguments.push('--lang', query.get('lang'));
  Module.print = function (text) { log.push(text); console.log(text); };
  Module.printErr = function (text) { log.push(text); console.warn(text); };
  Module.setStatus = function (text) { if (status) status.textContent = text; };

  Module.onPresent = function (pending) {
    var t = window.lumiTimes;
    var now = performance.now();
    t.presents = (t.presents || 0) + 1;
    (t.presentedAt = t.presentedAt || []).push(now);
    if (!t.firstPresent) t.firstPresent = now;
    if (!t.firstComplete && pending === 0) t.firstComplete = now;
    if (status) { status.remove(); status = null; }
  };

  // A picture read back for a script (every sprite rasterised first) is not a frame a player sees.
  Module.onReadBack = function () {
    var t = window.lumiTimes;
    (t.readBackAt = t.readBackAt || []).push(performance.now());
  };

  // The settings folder (SDL's per-user folder in a page) lives in IndexedDB. The game writes it in
  // memory as on a disk (a complete file, then a rename); lumiPersist copies what changed into
  // IndexedDB in one transaction, so a tab closed mid-copy keeps the copy before.
  var DATA = '/libsdl';
  var persisting = null, again = false;
  Module.lumiPersist = function () {
    if (Module.lumiHoldsLock !== true) return Promise.resolve();  // a second tab never writes
    if (persisting) { again = true; return persisting; }
    persisting = new Promise(function (resolve) {
      FS.syncfs(false, function (err) {
        if (err) console.warn('settings: could not store in IndexedDB: ' + err);
        resolve();
      });
    }).then(function () {
      persisting = null;
      if (again) { again = false; return Module.lumiPersist(); }
    });
    return persisting;
  };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('lumi-settings');
    FS.syncfs(true, function (err) {
      if (err) console.warn('settings: IndexedDB unavailable (' + err + '); progress lasts until the tab closes');
      removeRunDependency('lumi-settings');
    });
    // One tab of this site holds the lock for as long as it is open; a second one is told at once.
    addRunDependency('lumi-lock');
    var got = function (held) { Module.lumiHoldsLock = held; removeRunDependency('lumi-lock'); };
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('lumivale-settings', { ifAvailable: true }, function (lock) {
        got(!!lock);
        return lock ? new Promise(function () {}) : undefined;
      }).catch(function () { got(true); });
    } else {
      got(true);  // no Web Locks: one tab is all such a browser can be trusted with
    }
    var script = query.get('script');
    if (script) {
      if (!/^[A-Za-z0-9_\-\/]+\.play$/.test(script) || script.indexOf('..') >= 0) {
        window.lumiResult = { code: 2, log: ['refused script name ' + script] };
        throw new Error('bad script name');
      }
      addRunDependency('lumi-script');
      fetch('play/' + script, { cache: 'no-store' }).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.text();
      }).then(function (text) {
        FS.writeFile('/tmp/run.play', text);
        Module.arguments.push('--script', '/tmp/run.play', '--out', '/tmp/out');
        removeRunDependency('lumi-script');
      }, function (e) {
        window.lumiResult = { code: 2, log: ['cannot fetch play/' + script + ': ' + e] };
      });
    }
  });
  Module.onExit = function (code) {
    Module.lumiPersist().then(function () { window.lumiResult = { code: code, log: log }; });
  };
  Module.onAbort = function (what) { window.lumiResult = { code: 3, log: log.concat(['abort: ' + what]) }; };

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && Module.lumiPersist) Module.lumiPersist();
  });
  window.addEventListener('pagehide', function () { if (Module.lumiPersist) Module.lumiPersist(); });

  // The browser's back gesture is the game's back key: one history entry of our own is kept on top,
  // and each time it is popped the game gets an Escape press.
  history.pushState({ lumivale: true }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ lumivale: true }, '');
    var key = { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true };
    window.dispatchEvent(new KeyboardEvent('keydown', key));
    setTimeout(function () { window.dispatchEvent(new KeyboardEvent('keyup', key)); }, 50);
  });

  // Browsers start sound only after a gesture: the first touch, click or key resumes it.
  var resume = function () {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
    if (!ctx || ctx.state === 'running') {
      ['pointerdown', 'touchend', 'keydown'].forEach(function (e) { window.removeEventListener(e, resume, true); });
    }
  };
  ['pointerdown', 'touchend', 'keydown'].forEach(function (e) { window.addEventListener(e, resume, true); });
})();
