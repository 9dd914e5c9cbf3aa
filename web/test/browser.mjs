// Drives the web build in headless Chromium (puppeteer-core on the machine's own browser, never a
// downloaded one): runs play scripts inside the page and reads their results back, takes pictures,
// and times the first frame. Used by tools/web_test.sh; prints one line per check.
//   node browser.mjs URL OUTDIR MODE [ARG...]
//     MODE play    each ARG a path under play/, or several joined by commas: those play in turn in
//                  one fresh browser profile, so progress carries over between them as across a
//                  reload; separate ARGs start afresh each
//     MODE all     every game script under the folder ARG (the build's play/) that needs no
//                  desktop-only service, each afresh
//     MODE tabs    two tabs of one profile: the second is told another game is open and saves nothing;
//                  once the first closes, a new tab holds the settings again
//     MODE bench   first-frame times of ARG fresh starts
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

// From the folder tools/web_test.sh installs it into (NODE_PATH), outside the clone.
const puppeteer = createRequire(import.meta.url)('puppeteer-core');

const [url, outDir, mode, ...rest] = process.argv.slice(2);
const PLAY_DIR = process.env.LUMI_WEB_PLAY_DIR || 'build-web/play';
const SCRIPT_SECONDS = Number(process.env.LUMI_WEB_SCRIPT_SECONDS || 900);  // every_room takes about 6 min on 2 cores

function chromiumPath() {
  if (process.env.LUMI_CHROMIUM) return process.env.LUMI_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on the PATH (apt-get install chromium, or set LUMI_CHROMIUM)');
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--use-gl=swiftshader',
    '--enable-unsafe-swiftshader', '--disable-dev-shm-usage', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root cannot use the sandbox
  const options = { executablePath: chromiumPath(), headless: true, args, protocolTimeout: (SCRIPT_SECONDS + 60) * 1000 };
  try {
    return { browser: await puppeteer.launch(options), profile };
  } catch (e) {
    console.log(`web-test: chromium did not start (${e.message.split('\n')[0]}); trying once more`);
    return { browser: await puppeteer.launch(options), profile };
  }
}

// Scripts of the driver's and the gallery's own test scenes, and folders that lay test rooms over the
// game's resources, need the desktop test binary; `net` needs a loopback web site, which a page cannot
// open. Everything else plays in the page as on the desktop.
function webScripts(root) {
  const out = [];
  for (const dir of fs.readdirSync(root).sort()) {
    const folder = path.join(root, dir);
    // web/ holds the page's own scripts, which tools/web_test.sh plays in their order.
    if (dir === 'web' || !fs.statSync(folder).isDirectory() || fs.existsSync(path.join(folder, 'resources'))) continue;
    for (const name of fs.readdirSync(folder).sort()) {
      if (!name.endsWith('.play')) continue;
      const text = fs.readFileSync(path.join(folder, name), 'utf8');
      if (/^\s*net\s/m.test(text)) continue;
      out.push(`${dir}/${name}`);
    }
  }
  return out;
}

async function openPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  page.on('pageerror', (e) => console.log(`web-test: page error: ${e.message}`));
  if (process.env.LUMI_WEB_VERBOSE) page.on('console', (m) => console.log(`web-test: console: ${m.text()}`));
  return page;
}

async function waitFor(page, expr, seconds) {
  await page.waitForFunction(expr, { timeout: seconds * 1000, polling: 200 });
}

// The page runs the script to its end, then stores what it saved and answers window.lumiResult.
// Scripts that take no pictures play on a small screen, as the desktop's tests do.
async function play(page, script) {
  const started = Date.now();
  const small = !fs.readFileSync(path.join(PLAY_DIR, script), 'utf8').includes('screenshot');
  await page.setViewport({ width: small ? 180 : 540, height: small ? 320 : 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await page.goto(`${url}?script=${encodeURIComponent(script)}`, { waitUntil: 'load' });
  await waitFor(page, 'window.lumiResult !== undefined', SCRIPT_SECONDS);
  const result = await page.evaluate(() => ({ code: window.lumiResult.code, log: window.lumiResult.log.slice(-30) }));
  const shots = await page.evaluate(() => {
    const out = {};
    try {
      for (const name of FS.readdir('/tmp/out')) {
        if (!name.endsWith('.png')) continue;
        const bytes = FS.readFile('/tmp/out/' + name);
        let s = '';
        for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        out[name] = btoa(s);
      }
    } catch (e) { /* no pictures */ }
    return out;
  });
  const stem = script.replace(/[\/.]/g, '_');
  for (const [name, data] of Object.entries(shots)) fs.writeFileSync(path.join(outDir, `${stem}-${name}`), Buffer.from(data, 'base64'));
  await page.screenshot({ path: path.join(outDir, `${stem}-page.png`) });
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  return { ok: result.code === 0, log: result.log, seconds };
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const { browser, profile } = await launch();
  let failed = 0, passed = 0;
  try {
    if (mode === 'play' || mode === 'all') {
      const groups = mode === 'all' ? webScripts(rest[0]).map((s) => [s]) : rest.map((g) => g.split(','));
      // One page per core the process may use, less one for the browser itself (affinity counts: taskset).
      const workers = Number(process.env.LUMI_WEB_PAGES || Math.max(1, os.availableParallelism() - 1));
      let next = 0;
      const runGroup = async () => {
        while (next < groups.length) {
          const group = groups[next++];
          const context = await browser.createBrowserContext();  // its own fresh IndexedDB
          const page = await openPage(context);
          for (const script of group) {
            const r = await play(page, script).catch((e) => ({ ok: false, log: [String(e)], seconds: '?' }));
            if (r.ok) passed++; else failed++;
            console.log(`web-test: ${r.ok ? 'PASS' : 'FAIL'} ${script} (${r.seconds} s in the browser)`);
            if (!r.ok) console.log(r.log.map((l) => '    ' + l).join('\n'));
          }
          await context.close();
        }
      };
      await Promise.all(Array.from({ length: Math.min(workers, groups.length) }, runGroup));
    } else if (mode === 'tabs') {
      const context = await browser.createBrowserContext();
      const open = async () => {
        const page = await openPage(context);
        await page.goto(url, { waitUntil: 'load' });
        await waitFor(page, 'window.lumiTimes && window.lumiTimes.firstPresent', 60);
        return page;
      };
      const state = (page) => page.evaluate(() => ({
        holds: Module.lumiHoldsLock, refused: window.lumiLog.some((l) => /another running game uses/.test(l)) }));
      const first = await open(), second = await open();
      const a = await state(first), b = await state(second);
      await first.close();
      const third = await open();
      const c = await state(third);
      const checks = [['the first tab holds the settings', a.holds && !a.refused],
        ['a second tab is told another game is open', !b.holds && b.refused],
        ['a tab opened after the first closed holds them again', c.holds && !c.refused]];
      for (const [what, ok] of checks) {
        if (ok) passed++; else failed++;
        console.log(`web-test: ${ok ? 'PASS' : 'FAIL'} ${what}`);
      }
      await context.close();
    } else if (mode === 'bench') {
      const runs = Number(rest[0] || 5);
      const firsts = [], completes = [];
      for (let i = 0; i < runs; i++) {
        const context = await browser.createBrowserContext();  // a fresh start each time
        const page = await context.newPage();
        await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
        await page.goto(url, { waitUntil: 'load' });
        await waitFor(page, 'window.lumiTimes && window.lumiTimes.firstComplete', 60);
        const t = await page.evaluate(() => window.lumiTimes);
        firsts.push(t.firstPresent);
        completes.push(t.firstComplete);
        if (i === 0) await page.screenshot({ path: path.join(outDir, 'bench-first-screen.png') });
        await context.close();
      }
      const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
      console.log(`web-bench: navigation to first drawn frame: median ${median(firsts).toFixed(0)} ms over ${runs} fresh starts`);
      console.log(`web-bench: navigation to first complete frame (every sprite drawn): median ${median(completes).toFixed(0)} ms`);
      // Frames of a walk through rooms 1 to 5: a frame is the time between two pictures the page
      // presented while the script steps the game as fast as it goes (those that took a picture for
      // the script left out); the worst are the room swaps.
      const context = await browser.createBrowserContext();
      const page = await openPage(context);
      const r = await play(page, 'flow/fresh_install.play');
      const { presentedAt: at, readBackAt: reads = [] } = await page.evaluate(() => window.lumiTimes);
      const gaps = [];
      for (let i = 1; i < at.length; i++)
        if (!reads.some((t) => t > at[i - 1] && t <= at[i])) gaps.push(at[i] - at[i - 1]);
      gaps.sort((x, y) => x - y);
      const q = (p) => gaps[Math.min(gaps.length - 1, Math.floor(p * gaps.length))];
      console.log(`web-bench: frames of rooms 1-5 (${r.ok ? 'script passed' : 'SCRIPT FAILED'}): ${gaps.length} presented, ` +
        `median ${q(0.5).toFixed(1)} ms, p99 ${q(0.99).toFixed(1)} ms, worst ${gaps[gaps.length - 1].toFixed(1)} ms ` +
        `(worst five: ${gaps.slice(-5).map((g) => g.toFixed(0)).join(', ')} ms)`);
      await context.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (mode !== 'bench') console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.log(`web-test: ${e.stack || e}`); process.exit(1); });
