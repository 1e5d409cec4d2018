// The lesson's web page, used as a learner uses it, in Chromium and in
// Firefox: served on 127.0.0.1, and as one file from file://.
//   node check.mjs SITE_DIR SINGLE_FILE DESKTOP_PNG_DIR OUT_DIR
// What the window shows is read from the page's pixels (the lit line, the
// blue loop, the cells' colours), where things are from the page's
// accessibility tree, and what the screen prints from the text that tree
// carries. Each failed expectation is printed; the exit status is the number
// of them. The figures (bytes sent, first frame, memory) are printed, not
// held to a limit.
import { createServer } from "node:http";
import { createReadStream, readFileSync, statSync, mkdtempSync, rmSync, existsSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { cpus, loadavg, tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { focusByKeys, focusFromPage, focusHelpers } from "./focus.mjs";
import { policyOf, watchPolicy, elsewhere, probePolicy, probingPolicy } from "./csp.mjs";
import { offlineAndUpdate, unreachableServer, removeVersions } from "./offline.mjs";
import { liveRegion } from "./liveregion.mjs";
import { launchWebKit, webkitDrives } from "./webkit.mjs";
import { touchDevices } from "./touch.mjs";

const [siteDir, singleFile, desktopDir, outDir] = process.argv.slice(2).map(p => path.resolve(p));
// The lesson's texts for the checks that are not C++: the words in
// lesson-texts (name=text), the rest of what the page shows in lesson.json.
const words = Object.fromEntries(readFileSync(new URL("../lesson-texts", import.meta.url), "utf-8")
  .split("\n").filter(line => line && !line.startsWith("#")).map(line => [line.slice(0, line.indexOf("=")), line.slice(line.indexOf("=") + 1)]));
const lesson = { ...JSON.parse(readFileSync(new URL("../lesson.json", import.meta.url), "utf-8")),
                 title: words.title, closingLine: words.closing };
const failures = [];
const figures = [];
let context = "";

function check(ok, what) {
  if (!ok) {
    failures.push(`${context}: ${what}`);
    console.log(`FAIL ${context}: ${what}`);
  }
  return ok;
}
function say(text) { console.log(`${context ? context + ": " : ""}${text}`); }
// A time taken while the machine was busy with other work (the 1-minute
// load average above 0.5 per core as it is printed) is marked LOADED.
function figure(text) {
  const timed = /\d m?s\b/.test(text);
  const marked = timed && loadavg()[0] > 0.5 * cpus().length ? `${text} LOADED` : text;
  figures.push(`${context}: ${marked}`);
  say(marked);
}
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// ---- the web server: the site, gzipped as a web server would send it ----

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".png": "image/png", ".txt": "text/plain; charset=utf-8", ".webmanifest": "application/manifest+json" };
// The page's own policy is sent as a header too, as a server may be told to.
const sitePolicy = policyOf(readFileSync(path.join(siteDir, "index.html"), "utf-8"));
const policyHeader = type => type.startsWith("text/html") && sitePolicy ? { "Content-Security-Policy": sitePolicy } : {};
let bytesSent = 0;
const gzipped = new Map();
const server = createServer((request, response) => {
  const url = new URL(request.url, "http://127.0.0.1");
  let file;
  if (url.pathname.startsWith("/desktop/"))
    file = path.join(desktopDir, path.basename(url.pathname));
  else
    file = path.join(siteDir, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
  if (!file.startsWith(siteDir + path.sep) && !file.startsWith(desktopDir + path.sep) || !existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  const type = types[path.extname(file)] ?? "application/octet-stream";
  if (/\bgzip\b/.test(request.headers["accept-encoding"] ?? "") && type !== "image/png") {
    if (!gzipped.has(file))
      gzipped.set(file, gzipSync(readFileSync(file), { level: 9 }));
    const body = gzipped.get(file);
    bytesSent += body.length;
    response.writeHead(200, { "Content-Type": type, "Content-Encoding": "gzip", "Content-Length": body.length,
                              "Cache-Control": "no-store", ...policyHeader(type) });
    response.end(body);
  } else {
    bytesSent += statSync(file).size;
    response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store", ...policyHeader(type) });
    createReadStream(file).pipe(response);
  }
});
// Compressed before the first request, as a server that serves static files
// keeps them, so that the time to the first frame is the browser's.
for (const name of ["index.html", "loop-lesson.js", "qtloader.js", "loop-lesson.wasm"])
  gzipped.set(path.join(siteDir, name), gzipSync(readFileSync(path.join(siteDir, name)), { level: 9 }));
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const siteUrl = `http://127.0.0.1:${server.address().port}/`;

// ---- the browsers ----

function onPath(name) {
  for (const dir of (process.env.PATH ?? "").split(":")) {
    const candidate = path.join(dir, name);
    if (existsSync(candidate))
      return candidate;
  }
  return null;
}

const asRoot = process.getuid?.() === 0;
const browsers = {
  chromium: profile => puppeteer.launch({
    browser: "chrome",
    executablePath: process.env.CHROMIUM ?? onPath("chromium"),
    headless: true,
    userDataDir: profile,
    args: ["--js-flags=--expose-gc", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...(asRoot ? ["--no-sandbox"] : [])],
  }),
  firefox: profile => puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.FIREFOX ?? onPath("firefox-esr") ?? onPath("firefox"),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { "dom.events.asyncClipboard.readText": true, "dom.events.testing.asyncClipboard": true },
  }),
  webkit: () => launchWebKit(),
};

// ---- what the page shows ----

// Runs in the page: the window's pixels, from the canvases Qt draws it in.
const pagePixels = () => {
  // Qt builds the window inside the shadow tree of the page's container.
  window.lessonElements = () => {
    const deep = root => [...root.querySelectorAll("*")].flatMap(e => e.shadowRoot ? [e, ...deep(e.shadowRoot)] : [e]);
    const lesson = document.getElementById("lesson");
    return lesson ? deep(lesson) : [];
  };
  // Each canvas is read once a call, over the smallest rectangle that holds
  // the points asked for.
  window.lessonPixels = (points) => {
    const canvases = window.lessonElements().filter(e => e.tagName === "CANVAS" && e.width > 0 && e.height > 0)
      .map(canvas => ({ canvas, box: canvas.getBoundingClientRect() }));
    const at = points.map(([x, y]) => {
      const c = canvases.find(c => x >= c.box.left && y >= c.box.top && x < c.box.right && y < c.box.bottom);
      return c ? { c, px: Math.floor((x - c.box.left) * c.canvas.width / c.box.width),
                   py: Math.floor((y - c.box.top) * c.canvas.height / c.box.height) } : null;
    });
    for (const c of canvases) {
      const mine = at.filter(p => p && p.c === c);
      if (!mine.length)
        continue;
      const g = c.canvas.getContext("2d");
      if (!g)
        continue;
      c.x = Math.min(...mine.map(p => p.px)); c.y = Math.min(...mine.map(p => p.py));
      c.w = Math.max(...mine.map(p => p.px)) - c.x + 1; c.h = Math.max(...mine.map(p => p.py)) - c.y + 1;
      c.data = g.getImageData(c.x, c.y, c.w, c.h).data;
    }
    return at.map(p => {
      if (!p || !p.c.data)
        return null;
      const k = 4 * ((p.py - p.c.y) * p.c.w + (p.px - p.c.x));
      return [p.c.data[k], p.c.data[k + 1], p.c.data[k + 2]];
    });
  };
};

async function firstFrame(page) {
  return page.waitForFunction(() => {
    const lesson = document.getElementById("lesson");
    if (!lesson || lesson.style.display !== "block" || typeof window.lessonPixels !== "function")
      return false;
    const box = lesson.getBoundingClientRect();
    const [centre] = window.lessonPixels([[box.left + 20, box.top + 20]]);
    return centre && centre.some(v => v > 0) ? performance.now() : false;
  }, { polling: "raf", timeout: 30000 }).then(handle => handle.jsonValue());
}

// Where the window's parts are, from the elements Qt's page mirrors its
// accessibility tree in, once the page's screen-reader button is pressed.
async function enableScreenReader(page) {
  const name = await page.evaluate(() => {
    const button = document.getElementById("lesson-screen-reader");
    if (!button)
      return null;
    const text = button.textContent;
    button.click();
    return text;
  });
  check(name === lesson.screenReaderButton, `the screen-reader button is named "${lesson.screenReaderButton}" (it is ${JSON.stringify(name)})`);
  await page.waitForFunction(() => window.lessonElements().filter(e => e.tagName === "BUTTON").length >= 5, { timeout: 10000 });
}

async function layout(page) {
  return page.evaluate((captions, program) => {
    // Qt sets each mirrored element's place and size in its style; a text
    // area's box adds its own padding to that. The page may show the window
    // scaled down.
    const lesson = document.getElementById("lesson");
    const scale = lesson.getBoundingClientRect().width / lesson.offsetWidth;
    const rect = e => { const b = e.getBoundingClientRect();
                        return { x: b.left, y: b.top, w: parseFloat(e.style.width) * scale || b.width,
                                 h: parseFloat(e.style.height) * scale || b.height }; };
    const all = window.lessonElements();
    const named = text => all.filter(e => e.innerHTML === text && e.tagName !== "CANVAS");
    const buttons = {};
    for (const caption of captions) {
      const found = all.find(e => e.tagName === "BUTTON" && e.innerHTML === caption);
      buttons[caption] = found ? rect(found) : null;
    }
    // The code lines: the mirrored labels whose text is a line of the program,
    // in order down the page (a line's text may also be elsewhere, as the copy tab).
    const lines = program.map(text => {
      const found = named(text).map(rect).filter(r => r.w > 0 && r.h > 0).sort((a, b) => a.x - b.x);
      return found[0] ?? null;
    });
    const cell = name => {
      const found = all.find(e => e.tagName === "DIV" && e.innerHTML === name && e.getAttribute("aria-description") !== null);
      return found ? rect(found) : null;
    };
    const screen = all.find(e => e.tagName === "INPUT");
    return { buttons, lines, cells: { i: cell("i"), a: cell("a") }, screen: screen ? rect(screen) : null };
  }, lesson.captions, lesson.program);
}

async function texts(page) {
  return page.evaluate(() => {
    const all = window.lessonElements();
    const cell = name => all.find(e => e.tagName === "DIV" && e.innerHTML === name)?.getAttribute("aria-description");
    const screen = all.find(e => e.tagName === "INPUT")?.getAttribute("aria-description");
    return { i: cell("i"), a: cell("a"), screen };
  });
}

const same = (a, b, tolerance = 8) => a && b && a.every((v, k) => Math.abs(v - b[k]) <= tolerance);
const colours = { yellow: [255, 255, 0], white: [255, 255, 255], blue: [0, 0, 255], read: lesson.readColor };

// What the learner sees: the lit line, the blue lines, and each cell's mark.
async function seen(page, where) {
  const points = [];
  for (const line of where.lines)
    points.push([line.x + line.w - 3, line.y + line.h / 2]);           // the line's background, past its text
  const ink = [];
  for (const line of where.lines) {                                     // the line's text: its darkest non-white pixel
    const row = [];
    for (let x = line.x + 2; x < line.x + Math.min(line.w, 240); x += 1)
      for (const dy of [-3, 0, 3])
        row.push([x, line.y + line.h / 2 + dy]);
    ink.push(row);
  }
  const cellPoints = ["i", "a"].map(n => [where.cells[n].x + 4, where.cells[n].y + 4]);
  const result = await page.evaluate((points, ink, cellPoints) => ({
    backgrounds: window.lessonPixels(points),
    ink: ink.map(row => window.lessonPixels(row)),
    cells: window.lessonPixels(cellPoints),
  }), points, ink, cellPoints);
  const lit = result.backgrounds.map((c, k) => same(c, colours.yellow) ? k + 1 : 0).filter(Boolean);
  const blue = result.ink.map((row, k) => row.some(c => c && c[2] > 180 && c[0] < 90 && c[1] < 90) ? k + 1 : 0).filter(Boolean);
  const mark = c => same(c, colours.yellow) ? "written" : same(c, colours.read) ? "read" : "normal";
  return { lit: lit.length ? lit : [0], blue, cells: { i: mark(result.cells[0]), a: mark(result.cells[1]) } };
}

// What the learner should see after each step of a whole run, from the
// lesson's step machine: Start or Auto performs the loop's start, then each
// step one statement, and the step after the last pass ends the run.
function expectedRun() {
  const loop = [6, 7, 8, 9, 10];
  const states = [{ lit: 6, blue: loop, i: "written", a: "normal", i_value: "1", a_value: lesson.noValue }];
  for (let pass = 1; pass <= 10; ++pass) {
    states.push({ lit: 8, blue: loop, i: "normal", a: "written", i_value: String(pass) });
    states.push({ lit: 9, blue: loop, i: "normal", a: "read", i_value: String(pass) });
    states.push({ lit: 6, blue: loop, i: "written", a: "normal", i_value: String(pass + 1) });
  }
  states.push({ lit: 0, blue: [], i: "normal", a: "normal", i_value: lesson.noValue, a_value: lesson.noValue });
  return states;
}

function compareStep(now, text, want, label) {
  check(now.lit.length === 1 && now.lit[0] === want.lit, `${label}: line ${want.lit || "none"} lit (seen ${now.lit.join(",")})`);
  check(JSON.stringify(now.blue) === JSON.stringify(want.blue), `${label}: blue lines ${want.blue.join(",") || "none"} (seen ${now.blue.join(",") || "none"})`);
  check(now.cells.i === want.i && now.cells.a === want.a, `${label}: cells i ${want.i}, a ${want.a} (seen i ${now.cells.i}, a ${now.cells.a})`);
  check(text.i === want.i_value, `${label}: cell i reads ${want.i_value} (reads ${text.i})`);
  if (want.a_value !== undefined)
    check(text.a === want.a_value, `${label}: cell a reads ${want.a_value} (reads ${text.a})`);
}

function checkPrinted(screen, label) {
  const lines = (screen ?? "").split("\n");
  const fields = lines[0].match(/.{3}/g) ?? [];
  check(lines[0].length === 30 && fields.every(f => /^ *\d+$/.test(f) && +f >= 0 && +f <= 99),
        `${label}: ten numbers from 0 to 99 in three-place fields on the screen's first line (${JSON.stringify(lines[0])})`);
  check(lines[1] === lesson.closingLine, `${label}: "${lesson.closingLine}" under them (${JSON.stringify(lines[1])})`);
}

async function click(page, box) {
  await page.mouse.click(box.x + box.w / 2, box.y + box.h / 2);
}

// Keys as the learner presses them, each noted with whether the browser's
// own action was cancelled.
async function press(page, key) {
  const parts = key.split("+");
  for (const modifier of parts.slice(0, -1))
    await page.keyboard.down(modifier === "Ctrl" ? "Control" : modifier);
  await page.keyboard.press(parts.at(-1) === "Space" ? " " : parts.at(-1));
  for (const modifier of parts.slice(0, -1).reverse())
    await page.keyboard.up(modifier === "Ctrl" ? "Control" : modifier);
}

async function watchKeys(page) {
  await page.evaluate(() => {
    window.lessonKeys = [];
    // Qt takes the key on its window and lets it go no further: seen on the
    // way down, and whether its default action was cancelled read once the
    // event has been handled.
    window.addEventListener("keydown", e => setTimeout(() => window.lessonKeys.push([e.key, e.defaultPrevented, e.timeStamp])), true);
  });
}

async function settle(page) {
  // Two animation frames: Qt paints on the next one after an event.
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function open(browser, url, viewport, prepare) {
  // A browser, or one of its contexts.
  const page = await browser.newPage();
  await prepare?.(page);
  page.on("console", message => { if (message.type() === "error" && !probingPolicy()) say(`console: ${message.text()}`); });
  page.on("pageerror", error => { if (!probingPolicy()) say(`page error: ${error.message}`); });
  await watchPolicy(page, text => check(false, text));
  await page.setViewport(viewport ?? { width: 1280, height: 800, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(pagePixels);
  await page.evaluateOnNewDocument(focusHelpers);
  const sentBefore = bytesSent;
  await page.goto(url, { waitUntil: "load" });
  const frameAt = await firstFrame(page);
  const marks = await page.evaluate(() => Object.fromEntries(
    [...performance.getEntriesByType("mark")].map(m => [m.name, Math.round(m.startTime)])));
  return { page, frameAt, marks, sent: bytesSent - sentBefore };
}

// ---- the checks ----

async function pageAndWindow(page) {
  const title = await page.evaluate(() => document.title);
  check(title === lesson.title, `the page's title is the window's (${JSON.stringify(title)})`);
  const box = await page.evaluate(() => {
    const b = document.getElementById("lesson").getBoundingClientRect();
    const frames = window.lessonElements().filter(e => e.classList.contains("title-bar") || e.classList.contains("resize-outline"))
      .filter(e => e.getBoundingClientRect().height > 0).length;
    const canvases = window.lessonElements().filter(e => e.tagName === "CANVAS").map(c => ({ w: c.width, h: c.height,
      cw: c.getBoundingClientRect().width, ch: c.getBoundingClientRect().height }));
    return { x: b.left, y: b.top, w: b.width, h: b.height, vw: innerWidth, vh: innerHeight, frames, canvases, dpr: devicePixelRatio };
  });
  check(box.w === lesson.width && box.h === lesson.height, `the window is ${lesson.width} x ${lesson.height} (${box.w} x ${box.h})`);
  check(Math.abs(box.x - (box.vw - box.w) / 2) <= 1 && Math.abs(box.y - (box.vh - box.h) / 2) <= 1,
        `the window stands centred (at ${box.x}, ${box.y} in ${box.vw} x ${box.vh})`);
  check(box.frames === 0, `no title bar of Qt's own (${box.frames})`);
  const main = box.canvases.find(c => c.cw >= lesson.width - 1) ?? box.canvases[0];
  check(main && Math.abs(main.w - Math.round(main.cw * box.dpr)) <= 1 && Math.abs(main.h - Math.round(main.ch * box.dpr)) <= 1,
        `the window is drawn at the device pixel ratio ${box.dpr} (canvas ${main?.w} x ${main?.h} for ${main?.cw} x ${main?.ch})`);
}

// Every long straight edge of the window (panels, bevels, cells, buttons)
// lies within 1 px of one in the desktop window rendered offscreen, and the
// other way round.
async function holdAgainstDesktop(page, picture) {
  const shot = await page.screenshot({ encoding: "base64", clip: await page.evaluate(() => {
    const b = document.getElementById("lesson").getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height };
  }) });
  const result = await page.evaluate(async (shot, desktopUrl) => {
    const load = src => new Promise((resolve, reject) => { const i = new Image(); i.onload = () => resolve(i); i.onerror = reject; i.src = src; });
    const pixels = image => {
      const c = document.createElement("canvas");
      c.width = image.width; c.height = image.height;
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0);
      return { w: c.width, h: c.height, d: g.getImageData(0, 0, c.width, c.height).data };
    };
    const web = pixels(await load("data:image/png;base64," + shot));
    const desk = pixels(await load(desktopUrl));
    if (web.w !== desk.w || web.h !== desk.h)
      return { size: [web.w, web.h, desk.w, desk.h] };
    const grey = (p, x, y) => { const k = 4 * (y * p.w + x); return (p.d[k] * 299 + p.d[k + 1] * 587 + p.d[k + 2] * 114) / 1000; };
    // Edge pixels that belong to straight runs of at least 16 px.
    const edges = p => {
      const h = new Uint8Array(p.w * p.h), v = new Uint8Array(p.w * p.h);
      for (let y = 0; y + 1 < p.h; ++y) {
        let run = 0;
        for (let x = 0; x <= p.w; ++x) {
          const edge = x < p.w && Math.abs(grey(p, x, y) - grey(p, x, y + 1)) > 40;
          if (edge) { ++run; continue; }
          if (run >= 16) for (let k = x - run; k < x; ++k) h[y * p.w + k] = 1;
          run = 0;
        }
      }
      for (let x = 0; x + 1 < p.w; ++x) {
        let run = 0;
        for (let y = 0; y <= p.h; ++y) {
          const edge = y < p.h && Math.abs(grey(p, x, y) - grey(p, x + 1, y)) > 40;
          if (edge) { ++run; continue; }
          if (run >= 16) for (let k = y - run; k < y; ++k) v[k * p.w + x] = 1;
          run = 0;
        }
      }
      return { h, v };
    };
    const a = edges(web), b = edges(desk);
    // A partner is an edge of the same direction at most 1 px away, in any direction.
    const near = (map, x, y) => {
      for (let dy = -1; dy <= 1; ++dy)
        for (let dx = -1; dx <= 1; ++dx) {
          const xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < web.w && yy < web.h && map[yy * web.w + xx]) return true;
        }
      return false;
    };
    const misses = [];
    let count = 0;
    for (const [from, to, name] of [[a, b, "page"], [b, a, "desktop"]])
      for (let y = 0; y < web.h; ++y)
        for (let x = 0; x < web.w; ++x) {
          for (const horizontal of [true, false]) {
            if (!(horizontal ? from.h : from.v)[y * web.w + x]) continue;
            ++count;
            if (!near(horizontal ? to.h : to.v, x, y))
              misses.push(`${name} ${horizontal ? "horizontal" : "vertical"} edge at ${x},${y}`);
          }
        }
    return { count, misses: misses.length, first: misses.slice(0, 8) };
  }, shot, `${siteUrl}desktop/${picture}`);
  if (result.size)
    return check(false, `the page's window and the desktop's have one size (${result.size})`);
  say(`edges held against the desktop's ${picture}: ${result.count} edge pixels, ${result.misses} without a partner within 1 px`);
  check(result.misses === 0, `every edge within 1 px of the desktop's (${result.first.join("; ")})`);
}

// What a screen reader gets, as Chromium's accessibility tree has it: the
// buttons by name, the cells' values, the screen's text, and each step's
// announcement in the live region.
async function accessibilityTree(page, where) {
  const session = await page.createCDPSession();
  const read = async () => (await session.send("Accessibility.getFullAXTree")).nodes.filter(n => !n.ignored);
  const property = (node, name) => node.properties?.find(p => p.name === name)?.value?.value;
  const text = node => node.name?.value ?? "";
  await click(page, where.buttons.Start);
  await settle(page);
  await sleep(300);
  let nodes = await read();
  const buttons = nodes.filter(n => n.role?.value === "button").map(text);
  check(lesson.captions.every(c => buttons.includes(c)), `the buttons by name in the accessibility tree (${buttons.join(", ")})`);
  // What a screen reader is told of the focus and of the disabled buttons.
  const disabled = Object.fromEntries(nodes.filter(n => n.role?.value === "button" && lesson.captions.includes(text(n)))
    .map(n => [text(n), property(n, "disabled") === true]));
  check(disabled.Start === true && disabled.Next === false && disabled.Stop === false && disabled.Auto === true,
        `in a manual run Start and Auto are disabled in the accessibility tree, Next and Stop not (${JSON.stringify(disabled)})`);
  const focused = nodes.filter(n => property(n, "focused") === true).map(text);
  check(focused.includes("Next"), `the focus on Next in the accessibility tree after Start (focused: ${JSON.stringify(focused)})`);
  const log = nodes.find(n => n.role?.value === "log");
  check(log && property(log, "live") === "polite", "a polite live region in the accessibility tree");
  const announced = nodes.filter(n => n.role?.value === "paragraph" || n.role?.value === "StaticText").map(text).join(" | ");
  check(announced.includes("i = 1") && announced.includes("Строка 6"), `Start's announcement in the live region (${announced.slice(-200)})`);
  // A cell is a generic element named by its text ("i"), its value its description.
  const values = nodes.filter(n => n.role?.value === "generic" && n.description?.value).map(n => n.description.value);
  check(values.includes("1") && values.includes(lesson.noValue), `the cells' values i = 1, a = ${lesson.noValue} in the accessibility tree (${values.join(", ")})`);
  await click(page, where.buttons.Stop);
  await settle(page);
  await sleep(300);
  nodes = await read();
  const screen = nodes.find(n => n.role?.value === "textbox" && (n.description?.value ?? "").includes(lesson.closingLine));
  check(screen, "the screen's text in the accessibility tree after Stop");
  const roles = {};
  for (const n of nodes)
    roles[n.role?.value] = (roles[n.role?.value] ?? 0) + 1;
  figure(`accessibility tree: ${Object.entries(roles).map(([r, k]) => `${r} ${k}`).join(", ")}`);
  await session.detach();
}

async function manualRunByClicks(page, where) {
  const want = expectedRun();
  await click(page, where.buttons.Start);
  for (let step = 0; step < want.length; ++step) {
    if (step > 0)
      await click(page, where.buttons.Next);
    await settle(page);
    if (process.env.LESSON_TRACE)
      say(`clicks, step ${step}`);
    compareStep(await seen(page, where), await texts(page), want[step], `clicks, step ${step}`);
  }
  checkPrinted((await texts(page)).screen, "clicks");
}

// The lit line watched frame by frame in the page: window.lessonSteps holds
// each change, with its time.
async function watchLit(page, where) {
  const points = where.lines.map(line => [line.x + line.w - 3, line.y + line.h / 2]);
  await page.evaluate(points => {
    cancelAnimationFrame(window.lessonSampler);
    window.lessonSteps = [];
    let last = -1;
    const sample = () => {
      const lit = window.lessonPixels(points).findIndex(c => c && c[0] > 245 && c[1] > 245 && c[2] < 10) + 1;
      if (lit !== last) { window.lessonSteps.push([performance.now(), lit]); last = lit; }
      window.lessonSampler = requestAnimationFrame(sample);
    };
    sample();
  }, points);
}

async function manualRunByKeys(page, where) {
  await watchKeys(page);
  const want = expectedRun();
  for (let step = 0; step < want.length; ++step) {
    await press(page, step === 0 ? "F7" : step % 2 ? "F8" : "F7");
    await settle(page);
    compareStep(await seen(page, where), await texts(page), want[step], `keys, step ${step}`);
  }
  checkPrinted((await texts(page)).screen, "keys");
  // The keys that move the focus and press buttons, from the window as it
  // opens (the focus on Start): what each sequence leads to.
  const sequences = [
    { keys: ["Space"], lit: 6, what: "Space on Start starts a run" },
    { keys: ["Space", "Tab", "Shift+Tab", "Space"], lit: 8, what: "Tab and Shift+Tab come back to Next, Space steps" },
    { keys: ["Space", "Tab", "Space"], lit: 0, closing: true, what: "Tab from Next to Stop, Space stops" },
    { keys: ["F7", "F8", "Pause"], lit: 8, then: 9, what: "Pause in a manual run goes on by itself" },
    { keys: ["F9"], lit: 6, then: 8, what: "F9 runs" },
    { keys: ["F9", "Ctrl+F2"], lit: 0, closing: true, what: "Ctrl+F2 stops a run" },
  ];
  for (const sequence of sequences) {
    if (current === "webkit" && sequence.keys.includes("Shift+Tab")) {
      say(`not checked in WebKit: ${sequence.what} (WebKitWebDriver hands the page Shift+Tab as the key "Unidentified")`);
      continue;
    }
    await page.reload({ waitUntil: "load" });
    await firstFrame(page);
    await enableScreenReader(page);
    await watchKeys(page);
    await watchLit(page, where);
    for (const key of sequence.keys) {
      await press(page, key);
      await settle(page);
    }
    await settle(page);
    if (sequence.then) {
      // Timed from the last key as the page received it, whatever the delay
      // in reading the page: the line lit just after it, then the next.
      await sleep(1800);
      const [keys, steps] = await page.evaluate(() => [window.lessonKeys, window.lessonSteps]);
      const pressed = keys.at(-1)[2];
      const after = steps.filter(([t]) => t <= pressed + 300).at(-1)?.[1];
      const next = steps.find(([t, lit]) => t > pressed + 300 && lit !== after);
      check(after === sequence.lit, `${sequence.what}: line ${sequence.lit} lit (seen ${after})`);
      check(next?.[1] === sequence.then && next[0] - pressed > 800 && next[0] - pressed < 1600,
            `${sequence.what}: line ${sequence.then} lit about a second later (line ${next?.[1]} after ${Math.round((next?.[0] ?? NaN) - pressed)} ms)`);
    }
    const now = await seen(page, where);
    if (!sequence.then)
      check(now.lit[0] === sequence.lit, `${sequence.what}: line ${sequence.lit || "none"} lit (seen ${now.lit})`);
    if (sequence.closing)
      check(((await texts(page)).screen ?? "").split("\n").includes(lesson.closingLine), `${sequence.what}: the closing line on the screen`);
    const keys = await page.evaluate(() => window.lessonKeys);
    check(keys.length === sequence.keys.length + sequence.keys.filter(k => k.includes("+")).length
          && keys.every(([key, prevented]) => prevented || ["Control", "Shift"].includes(key)),
          `${sequence.what}: the browser's own action cancelled for every key (${JSON.stringify(keys)})`);
  }
}

// The automatic run's cadence, read from the lit line frame by frame in the page.
async function automaticRun(page, where, { pauseAt, stopAt } = {}) {
  await watchLit(page, where);
  const started = await page.evaluate(() => performance.now());
  await click(page, where.buttons.Auto);
  const steps = () => page.evaluate(() => window.lessonSteps);
  if (pauseAt) {
    await page.waitForFunction(n => window.lessonSteps.length >= n, { timeout: 20000 }, pauseAt);
    await click(page, where.buttons.Pause);
    const paused = (await steps()).length;
    await sleep(2500);
    check((await steps()).length === paused, `Pause: no step for 2.5 s (${(await steps()).length - paused} came)`);
    await click(page, where.buttons.Pause);
    const resumedAt = await page.evaluate(() => performance.now());
    await page.waitForFunction(n => window.lessonSteps.length > n, { timeout: 5000 }, paused);
    const next = (await steps())[paused][0] - resumedAt;
    check(next > 700 && next < 1400, `Pause again: the next step about a second later (${Math.round(next)} ms after the click)`);
  }
  if (stopAt) {
    await page.waitForFunction(n => window.lessonSteps.length >= n, { timeout: 20000 }, stopAt);
    await click(page, where.buttons.Stop);
    await settle(page);
    const stopped = (await steps()).length;
    check((await steps()).at(-1)[1] === 0, "Stop in an automatic run: no line lit");
    check(((await texts(page)).screen ?? "").split("\n").includes(lesson.closingLine), "Stop in an automatic run: the closing line at once");
    await sleep(2000);
    check((await steps()).length === stopped, "Stop in an automatic run: no step after it");
    return;
  }
  await page.waitForFunction(() => window.lessonSteps.length > 1 && window.lessonSteps.at(-1)[1] === 0,
                             { timeout: 60000 });
  await settle(page);
  const log = (await steps()).slice(1);
  const ended = log.at(-1)[0];
  const gaps = log.slice(1).map(([t], k) => t - log[k][0]);
  gaps.sort((a, b) => a - b);
  if (!pauseAt) {
    const total = (ended - started) / 1000;
    figure(`automatic run: ${total.toFixed(2)} s from Auto to the closing line, steps ${Math.round(gaps[0])} to ${Math.round(gaps.at(-1))} ms apart (median ${Math.round(gaps[gaps.length >> 1])})`);
    check(log.length === 32, `automatic run: 32 steps (${log.length})`);
    // A busy machine delays a tick now and then; the next one is timed from it.
    const median = gaps[gaps.length >> 1];
    check(total > 30.5 && total < 33.5, `automatic run: about 31 s (${total.toFixed(2)})`);
    check(gaps[0] > 850 && gaps.at(-1) < 1350 && median > 950 && median < 1080, `automatic run: steps a second apart`);
  }
  checkPrinted((await texts(page)).screen, "automatic run");
}

async function copyTab(page) {
  const tab = await page.evaluate(name => {
    const e = window.lessonElements().find(e => e.innerHTML === name && e.getBoundingClientRect().width > 0);
    if (!e) return null;
    const b = e.getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  }, lesson.copyTab);
  if (!check(tab, `the copy tab "${lesson.copyTab}" is there`))
    return;
  await click(page, tab);
  await settle(page);
  await page.evaluate(() => {
    window.lessonCopied = null;
    // What the page put on the clipboard, read as the event ends (the
    // event's data is closed once it has been handled).
    window.addEventListener("copy", e => { window.lessonCopied = e.clipboardData?.getData("text/plain") || null; });
  });
  const box = await page.evaluate(() => { const b = document.getElementById("lesson").getBoundingClientRect(); return { x: b.left, y: b.top }; });
  await page.mouse.click(box.x + 200, box.y + 150);
  await press(page, "Ctrl+a");
  await press(page, "Ctrl+c");
  await sleep(300);
  let copied = await page.evaluate(() => window.lessonCopied);
  if (copied === null)
    copied = await page.evaluate(() => navigator.clipboard?.readText?.().catch(() => null) ?? null);
  check(copied?.replace(/\r/g, "") === lesson.program.join("\n"), `the copy tab's text selected and copied (${JSON.stringify(copied)})`);
}

async function memory(page) {
  return page.evaluate(() => ({
    wasm: window.lessonModule?.HEAP8?.buffer.byteLength ?? null,
    js: performance.memory?.usedJSHeapSize ?? null,
  }));
}

async function hundredRuns(page) {
  const mib = b => b === null ? "n/a" : (b / 1048576).toFixed(1) + " MiB";
  const after = [];
  for (let run = 1; run <= 100; ++run) {
    await press(page, "F7");
    for (let step = 0; step < 31; ++step)
      await press(page, "F8");
    await settle(page);
    if (run === 1 || run === 100) {
      await page.evaluate(() => window.gc?.());
      const m = await memory(page);
      figure(`after ${run} run${run > 1 ? "s" : ""} by keys: wasm memory ${mib(m.wasm)}, JS heap ${mib(m.js)}`);
      after.push(m);
    }
  }
  check(after[1].wasm === after[0].wasm, `no growth of the wasm memory over 100 runs (${after[0].wasm} then ${after[1].wasm})`);
  checkPrinted((await texts(page)).screen, "100th run");
}

// A browser without WebAssembly is told so, in Russian, and nothing else happens.
async function withoutWebAssembly(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(siteUrl, { waitUntil: "load" });
  await sleep(500);
  const status = await page.evaluate(() => document.getElementById("status").textContent);
  check(/WebAssembly/.test(status) && /[а-я]/.test(status) && !/[a-z]{4,}/.test(status.replace("WebAssembly", "").replace(/Chrome|Firefox|Edge|Safari/g, "")),
        `without WebAssembly the page says so in Russian (${JSON.stringify(status)})`);
  await page.close();
}

async function phone(browser) {
  const { page } = await open(browser, siteUrl, { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const box = await page.evaluate(() => {
    const b = document.getElementById("lesson").getBoundingClientRect();
    const scale = visualViewport.scale;
    return { left: (b.left - visualViewport.offsetLeft) * scale, top: (b.top - visualViewport.offsetTop) * scale,
             right: (b.right - visualViewport.offsetLeft) * scale, bottom: (b.bottom - visualViewport.offsetTop) * scale, scale };
  });
  check(box.left >= 0 && box.top >= 0 && box.right <= 390 + 0.5 && box.bottom <= 844 + 0.5,
        `a phone held upright (390 x 844) shows the whole window, scaled by ${box.scale.toFixed(3)} (${JSON.stringify(box)})`);
  await enableScreenReader(page);
  const where = await layout(page);
  await page.touchscreen.tap(where.buttons.Start.x + where.buttons.Start.w / 2, where.buttons.Start.y + where.buttons.Start.h / 2);
  await settle(page);
  check((await seen(page, where)).lit[0] === 6, "a tap on Start presses it");
  await page.screenshot({ path: path.join(outDir, "web-phone.png") });
  await page.close();
}

// A browser window smaller than the lesson's, as on a netbook: the whole
// window is seen, scaled down, with nothing to scroll, and clicks on the
// picture (no screen reader's mirror in the way) reach the buttons under them.
async function smallWindow(browser) {
  const viewport = { width: 1000, height: 460, deviceScaleFactor: 1 };
  const { page } = await open(browser, siteUrl, viewport);
  const box = await page.evaluate(() => {
    const b = document.getElementById("frame").getBoundingClientRect();
    const s = document.scrollingElement;
    // The window's own corners, drawn.
    const corners = window.lessonPixels([[b.left + 2, b.top + 2], [b.right - 3, b.bottom - 3]]);
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, scrollWidth: s.scrollWidth, scrollHeight: s.scrollHeight, corners };
  });
  check(box.left >= 0 && box.top >= 0 && box.right <= viewport.width && box.bottom <= viewport.height &&
        box.scrollWidth <= viewport.width && box.scrollHeight <= viewport.height && box.corners.every(Boolean),
        `a ${viewport.width} x ${viewport.height} browser window shows the whole window, drawn to its corners, with nothing to scroll (${JSON.stringify(box)})`);
  await enableScreenReader(page);
  const where = await layout(page);
  await page.reload({ waitUntil: "load" });
  await firstFrame(page);
  const want = expectedRun();
  for (const [step, button] of ["Start", "Next"].entries()) {
    await click(page, where.buttons[button]);
    await settle(page);
    const lit = (await seen(page, where)).lit;
    check(lit.length === 1 && lit[0] === want[step].lit,
          `in a ${viewport.width} x ${viewport.height} window, a click on ${button} presses it: line ${want[step].lit} lit (seen ${lit.join(",") || "none"})`);
  }
  await page.screenshot({ path: path.join(outDir, "web-small.png") });
  await page.close();
}

// The screen-reader button pressed as a screen reader's user presses it, with
// Space on the button, in a fresh window: it must press nothing of the
// window's (the window's focused button is Start, whose press is announced).
async function screenReaderButtonBySpace(browser) {
  const { page } = await open(browser, siteUrl);
  const announcements = () => document.getElementById("lesson-announcements")?.childElementCount ?? 0;
  const before = await page.evaluate(announcements);
  const focused = await page.evaluate(() => {
    const button = document.getElementById("lesson-screen-reader");
    button?.focus();
    return !!button && document.activeElement === button;
  });
  check(focused, "the screen-reader button takes the focus");
  await press(page, "Space");
  await page.waitForFunction(() => window.lessonElements().filter(e => e.tagName === "BUTTON").length >= 5, { timeout: 10000 });
  await settle(page);
  await new Promise(resolve => setTimeout(resolve, 500));
  const after = await page.evaluate(announcements);
  check(after === before, `Space on the screen-reader button turns the mirror on and presses nothing in the window (${after - before} announcements)`);
  await page.close();
}

// The page followed by its focus, as a screen reader follows it, by keys
// from the top of the page and then from the page's side.
async function focus(browser) {
  const { page } = await open(browser, siteUrl);
  const helpers = { check, press, settle, click, lesson, captions: lesson.captions };
  await focusByKeys(page, helpers);
  await focusFromPage(page, await layout(page), helpers);
  await page.close();
}

// The page opened in a browser that is already running, as a class opens the
// teacher's link: each time in a new private context, with nothing of the page
// cached and its own renderer, so that only the browser's start is left out.
async function firstFrameAgain(browser) {
  const times = [];
  for (let k = 0; k < 5; ++k) {
    const privateContext = await browser.createBrowserContext();
    const { frameAt } = await open(privateContext, siteUrl);
    times.push(Math.round(frameAt));
    await privateContext.close();
  }
  times.sort((a, b) => a - b);
  figure(`first frame in a browser already running, 5 times in a new private context: median ${times[2]} ms (${times.join(", ")})`);
}

// A low-end Chromebook or tablet has a fraction of this machine's CPU: the
// page opened in a new private context with Chromium's CPU slowed down four
// times, from before the page starts.
async function slowMachine(browser) {
  const privateContext = await browser.createBrowserContext();
  const { frameAt, marks } = await open(privateContext, siteUrl, undefined, async page => {
    const session = await page.createCDPSession();
    await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  });
  figure(`first frame with the CPU slowed down 4 times: ${Math.round(frameAt)} ms (compiled at ${marks["lesson-compiled"]} ms, started at ${marks["lesson-started"]} ms)`);
  await privateContext.close();
}

// LESSON_PARTS (say "keys copy") runs only those parts.
const parts = process.env.LESSON_PARTS?.split(" ");
let current = null;
const part = name => (!parts || parts.includes(name)) && (current !== "webkit" || webkitDrives.includes(name));

async function run(name) {
  const profile = mkdtempSync(path.join(tmpdir(), `lesson-${name}-`));
  current = name;
  const browser = await browsers[name](profile);
  try {
    if (name === "chromium")
      await browser.defaultBrowserContext().overridePermissions(siteUrl.slice(0, -1), ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    context = `${name} ${(await browser.version())}`;
    say("opened");
    const { page, frameAt, marks, sent } = await open(browser, siteUrl);
    figure(`first frame ${Math.round(frameAt)} ms after navigation (compiled at ${marks["lesson-compiled"]} ms, started at ${marks["lesson-started"]} ms), ${sent} bytes sent (gzip)`);
    await pageAndWindow(page);
    if (check(sitePolicy, "the page has a Content-Security-Policy of its own") && part("policy"))
      await probePolicy(page, otherOrigin.url, check);
    if (part("desktop"))
      await holdAgainstDesktop(page, "window-start.png");
    if (name === "chromium")
      await page.screenshot({ path: path.join(outDir, "window-web.png"), clip: await page.evaluate(() => {
        const b = document.getElementById("lesson").getBoundingClientRect();
        return { x: b.left - 24, y: b.top - 24, width: b.width + 48, height: b.height + 48 };
      }) });
    await enableScreenReader(page);
    const where = await layout(page);
    check(Object.values(where.buttons).every(Boolean) && where.lines.every(Boolean) && where.cells.i && where.cells.a && where.screen,
          `the buttons, the code lines, the cells and the screen are in the accessibility tree (${JSON.stringify(where).slice(0, 400)})`);
    if (name === "chromium" && part("accessibility"))
      await accessibilityTree(page, where);
    if (part("clicks"))
      await manualRunByClicks(page, where);
    if (part("keys"))
      await manualRunByKeys(page, where);
    await page.reload({ waitUntil: "load" });
    await firstFrame(page);
    await enableScreenReader(page);
    if (part("auto")) {
      await automaticRun(page, where);
      await automaticRun(page, where, { pauseAt: 5 });
      await automaticRun(page, where, { stopAt: 8 });
    }
    if (part("copy"))
      await copyTab(page);
    await page.reload({ waitUntil: "load" });
    await firstFrame(page);
    await enableScreenReader(page);
    if (part("memory"))
      await hundredRuns(page);
    await page.close();
    for (const dpr of part("dpr") ? [1.5, 2] : []) {
      const { page } = await open(browser, siteUrl, { width: 1280, height: 800, deviceScaleFactor: dpr });
      context = `${name} ${await browser.version()} at ${dpr}`;
      await pageAndWindow(page);
      await page.close();
    }
    context = `${name} ${await browser.version()}`;
    if (name === "chromium" && part("phone"))
      await phone(browser);
    if (name === "chromium" && part("touch"))
      await touchDevices(browser, steps);
    if (part("nowasm"))
      await withoutWebAssembly(browser);
    if (part("small"))
      await smallWindow(browser);
    if (part("button"))
      await screenReaderButtonBySpace(browser);
    if (part("focus"))
      await focus(browser);
    if (part("again"))
      await firstFrameAgain(browser);
    if (current === "chromium" && part("slow"))
      await slowMachine(browser);
    if (part("announcements"))
      await liveRegion(browser, steps);
    if (part("offline")) {
      await offlineAndUpdate(browser, steps);
      await unreachableServer(browser, steps);
    }
    context = `${name} ${await browser.version()}, one file`;
    const single = await open(browser, pathToFileURL(path.resolve(singleFile)).href);
    figure(`first frame ${Math.round(single.frameAt)} ms after navigation from file://`);
    await pageAndWindow(single.page);
    if (part("policy"))
      await probePolicy(single.page, otherOrigin.url, check);
    await enableScreenReader(single.page);
    const whereSingle = await layout(single.page);
    await click(single.page, whereSingle.buttons.Start);
    await settle(single.page);
    check((await seen(single.page, whereSingle)).lit[0] === 6, "Start lights line 6");
    await single.page.close();
  } catch (e) {
    check(false, `stopped: ${e.stack}`);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// What the checks in their own modules use of this one's.
const steps = { siteDir, siteUrl, outDir, lesson, check, say, figure, sleep, open, firstFrame, enableScreenReader, layout,
                texts, seen, press, settle, click, watchLit, expectedRun, types };
const otherOrigin = await elsewhere();
for (const name of (process.env.LESSON_BROWSERS ?? "chromium firefox webkit").split(" "))
  await run(name);
otherOrigin.close();
removeVersions();
server.close();
context = "";
console.log("\nweb-check figures:\n" + figures.map(f => "  " + f).join("\n"));
console.log(`web-check: ${failures.length ? failures.length + " failed" : "passed"}`);
process.exit(failures.length ? 1 : 0);
