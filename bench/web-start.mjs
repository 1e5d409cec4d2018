// How soon the lesson's web page shows its first frame, in the ways a class
// meets it, for comparing one build of the page with another:
//   node bench/web-start.mjs DIR [ROUNDS]
// DIR is what scripts/build-web made (DIR/site and DIR/loop-lesson-*.html).
// The site is served on 127.0.0.1 as a static server keeps it: compressed
// ahead (Brotli where the site has a .br file beside a file and the browser
// takes it, gzip otherwise), as application/wasm, each file with an ETag and
// "no-cache", so that a second visit may take what the browser kept once the
// server says it is unchanged. Printed for Chromium and Firefox (median of
// ROUNDS, 5 unless told): the browser just started; already running, in a new
// private context; a second visit in the same context (the service worker
// then keeps the site); the one file from file://; and in Chromium, with its
// CPU slowed down four times. A time is the page's own, from navigation to the
// first frame with the window drawn in it; marked LOADED when the 1-minute
// load average was above 0.5 per core. Each page opens in a new tab of a
// window already open, as a class opens the teacher's link: a new window
// costs Chromium a second renderer building the window's own controls, at the
// same time as the page.
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, loadavg, tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { privateWindow } from "../tests/web/lib/browsers.mjs";

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const puppeteer = createRequire(path.join(here, "tests", "web", "package.json"))("puppeteer-core");
const dir = path.resolve(process.argv[2] ?? "build-web");
const rounds = Number(process.argv[3] ?? 5);
const site = path.join(dir, "site");
const single = path.join(dir, readdirSync(dir).find(name => /^loop-lesson-[\d.]+\.html$/.test(name)));

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".png": "image/png", ".txt": "text/plain; charset=utf-8", ".webmanifest": "application/manifest+json" };
const kept = new Map();
function served(file) {
  if (!kept.has(file)) {
    const body = readFileSync(file);
    kept.set(file, { body, gzip: gzipSync(body, { level: 9 }), br: existsSync(file + ".br") ? readFileSync(file + ".br") : null,
                     etag: `"${createHash("sha256").update(body).digest("hex").slice(0, 16)}"` });
  }
  return kept.get(file);
}
let sent = 0;
const server = createServer((request, response) => {
  const url = new URL(request.url, "http://127.0.0.1");
  const file = path.join(site, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
  if (!file.startsWith(site + path.sep) || !existsSync(file) || file.endsWith(".br")) {
    response.writeHead(404);
    response.end();
    return;
  }
  const { body, gzip, br, etag } = served(file);
  const headers = { "Content-Type": types[path.extname(file)] ?? "application/octet-stream", "Cache-Control": "no-cache",
                    "ETag": etag, "Vary": "Accept-Encoding" };
  if (request.headers["if-none-match"] === etag) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  const accepts = request.headers["accept-encoding"] ?? "";
  const [encoding, data] = br && /\bbr\b/.test(accepts) ? ["br", br] : /\bgzip\b/.test(accepts) ? ["gzip", gzip] : [null, body];
  if (encoding)
    headers["Content-Encoding"] = encoding;
  sent += data.length;
  response.writeHead(200, { ...headers, "Content-Length": data.length });
  response.end(data);
});
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const siteUrl = `http://127.0.0.1:${server.address().port}/`;

const asRoot = process.getuid?.() === 0;
const launch = {
  chromium: profile => puppeteer.launch({
    browser: "chrome", executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium", headless: true, userDataDir: profile,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...(asRoot ? ["--no-sandbox"] : []),
           ...(process.env.CHROMIUM_ARGS?.split(" ") ?? [])],
  }),
  firefox: profile => puppeteer.launch({
    browser: "firefox", executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr", headless: true, userDataDir: profile,
  }),
};

// The first frame: the window shown and something drawn near its top left.
const frameDrawn = () => {
  const lesson = document.getElementById("lesson");
  if (!lesson || lesson.style.display !== "block")
    return false;
  const deep = root => [...root.querySelectorAll("*")].flatMap(e => e.shadowRoot ? [e, ...deep(e.shadowRoot)] : [e]);
  const box = lesson.getBoundingClientRect();
  const [x, y] = [box.left + 20, box.top + 20];
  for (const canvas of deep(lesson).filter(e => e.tagName === "CANVAS" && e.width > 0)) {
    const b = canvas.getBoundingClientRect();
    if (x < b.left || y < b.top || x >= b.right || y >= b.bottom)
      continue;
    const pixel = canvas.getContext("2d")?.getImageData(Math.floor((x - b.left) * canvas.width / b.width),
                                                        Math.floor((y - b.top) * canvas.height / b.height), 1, 1).data;
    if (pixel && (pixel[0] || pixel[1] || pixel[2]))
      return performance.now();
  }
  return false;
};

async function open(target, url, prepare) {
  const page = await target.newPage();
  await prepare?.(page);
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: "load" });
  const frameAt = await (await page.waitForFunction(frameDrawn, { polling: "raf", timeout: 60000 })).jsonValue();
  // The page's marks, and when the program's download began and ended.
  const marks = await page.evaluate(() => {
    const wasm = performance.getEntriesByType("resource").find(r => /\.wasm\b/.test(r.name));
    return Object.fromEntries([...(wasm ? [["wasm-asked", wasm.startTime], ["wasm-got", wasm.responseEnd]] : []),
                               ...performance.getEntriesByType("mark").map(m => [m.name, m.startTime])]
      .map(([name, at]) => [name, Math.round(at)]));
  });
  return { page, frameAt: Math.round(frameAt), marks };
}

const figures = [];
function figure(text, times, marks) {
  const sorted = [...times].sort((a, b) => a - b);
  const load = loadavg()[0];
  const line = `${text}: median ${sorted[Math.floor(sorted.length / 2)]} ms (${sorted.join(", ")})`
    + (marks ? `, last ${Object.entries(marks).map(([k, v]) => `${k.replace("lesson-", "")} ${v}`).join(", ")}` : "")
    + ` load ${load.toFixed(2)}${load > 0.5 * cpus().length ? " LOADED" : ""}`;
  figures.push(line);
  console.log(line);
}

for (const name of (process.env.LESSON_BROWSERS ?? "chromium firefox").split(" ")) {
  const started = [];
  let marks;
  for (let k = 0; k < rounds; ++k) {
    const profile = mkdtempSync(path.join(tmpdir(), `web-start-${name}-`));
    const browser = await launch[name](profile);
    ({ frameAt: started[k], marks } = await open(browser, siteUrl));
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
  figure(`${name} just started`, started, marks);

  const profile = mkdtempSync(path.join(tmpdir(), `web-start-${name}-`));
  const browser = await launch[name](profile);
  const version = await browser.version();
  const running = [], again = [], file = [];
  for (let k = 0; k < rounds; ++k) {
    const context = await privateWindow(browser);
    const first = await open(context, siteUrl);
    running.push(first.frameAt);
    marks = first.marks;
    await first.page.close();
    await context.close();
  }
  figure(`${name} already running, new private context`, running, marks);

  // A second visit: the first in a context of its own, then the page opened
  // again in that context once its service worker has kept the site.
  const context = await privateWindow(browser);
  const first = await open(context, siteUrl);
  await first.page.evaluate(() => navigator.serviceWorker?.ready);
  await new Promise(resolve => setTimeout(resolve, 5000));
  await first.page.close();
  for (let k = 0; k < rounds; ++k) {
    const visit = await open(context, siteUrl);
    again.push(visit.frameAt);
    marks = visit.marks;
    await visit.page.close();
  }
  figure(`${name} second visit, same context`, again, marks);
  await context.close();

  for (let k = 0; k < rounds; ++k) {
    const context = await privateWindow(browser);
    const visit = await open(context, pathToFileURL(single).href);
    file.push(visit.frameAt);
    marks = visit.marks;
    await context.close();
  }
  figure(`${name} one file from file://`, file, marks);

  if (name === "chromium") {
    const slow = [];
    for (let k = 0; k < rounds; ++k) {
      const context = await privateWindow(browser);
      const visit = await open(context, siteUrl, async page =>
        (await page.createCDPSession()).send("Emulation.setCPUThrottlingRate", { rate: 4 }));
      slow.push(visit.frameAt);
      marks = visit.marks;
      await context.close();
    }
    figure(`${name} CPU slowed down 4 times, new private context`, slow, marks);
  }
  console.log(`(${version})`);
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
server.close();
console.log(`\nweb-start: ${dir}, ${sent} bytes sent in all\n` + figures.map(f => "  " + f).join("\n"));
