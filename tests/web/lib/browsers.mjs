// The browsers the page is checked in, and a page opened in one of them as
// the learner opens it. Every page opened reports each violation of the
// page's policy; they are gathered for the browser's last test.
import { existsSync } from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { launchWebKit } from "./webkit.mjs";
import { firstFrame, focusHelpers, pagePixels } from "./page.mjs";

function onPath(name) {
  for (const dir of (process.env.PATH ?? "").split(":")) {
    const candidate = path.join(dir, name);
    if (existsSync(candidate))
      return candidate;
  }
  return null;
}

const asRoot = process.getuid?.() === 0;

// Each browser by its name, started with a profile of its own. Firefox
// emulates no media features for a page through WebDriver BiDi: its dark
// preference is set for the whole browser as it starts.
export const browsers = {
  chromium: profile => puppeteer.launch({
    browser: "chrome",
    executablePath: process.env.CHROMIUM ?? onPath("chromium"),
    headless: true,
    userDataDir: profile,
    args: ["--js-flags=--expose-gc", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...(asRoot ? ["--no-sandbox"] : [])],
  }),
  firefox: (profile, { dark = false } = {}) => puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.FIREFOX ?? onPath("firefox-esr") ?? onPath("firefox"),
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { "dom.events.asyncClipboard.readText": true, "dom.events.testing.asyncClipboard": true,
                         ...(dark ? { "layout.css.prefers-color-scheme.content-override": 0 } : {}) },
  }),
  webkit: () => launchWebKit(),
};

// The page's own reports of what its policy blocked, and whether a probe of
// the policy is running, whose blocks are not news.
const violations = [];
let probing = false;
export const policyViolations = () => violations.splice(0);
export function probingPolicy(on) { probing = on; }

async function watchPolicy(page) {
  await page.evaluateOnNewDocument(() => {
    addEventListener("securitypolicyviolation", e => {
      if (!window.lessonProbing)
        console.error(`lesson policy violation: ${e.violatedDirective} blocked ${e.blockedURI} (${e.sourceFile}:${e.lineNumber})`);
    });
  });
  page.on("console", message => {
    if (message.text().startsWith("lesson policy violation"))
      violations.push(message.text());
  });
}

// A new private context with a window open on a blank tab, as a learner's
// browser is before the lesson's address is typed. Its first page opens a new
// window, which Chromium fills with its own pages of the window's controls for
// a while after; the wait keeps that work out of a page timed in the next tab.
export async function privateWindow(browser) {
  const context = await browser.createBrowserContext();
  await context.newPage();
  await new Promise(resolve => setTimeout(resolve, 2000));
  return context;
}

// A page of a browser, or of one of its contexts, opened at url and followed
// to the window's first frame. prepare(page) runs before the page is asked for.
// sent: what the site's server sent for it.
export async function open(browser, url, { viewport, prepare, site } = {}) {
  const page = await browser.newPage();
  await prepare?.(page);
  page.on("console", message => { if (message.type() === "error" && !probing) console.log(`console: ${message.text()}`); });
  page.on("pageerror", error => { if (!probing) console.log(`page error: ${error.message}`); });
  await watchPolicy(page);
  await page.setViewport(viewport ?? { width: 1280, height: 800, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(pagePixels);
  await page.evaluateOnNewDocument(focusHelpers);
  const sentBefore = site?.bytesSent();
  await page.goto(url, { waitUntil: "load" });
  const frameAt = await firstFrame(page);
  const marks = await page.evaluate(() => Object.fromEntries(
    [...performance.getEntriesByType("mark")].map(m => [m.name, Math.round(m.startTime)])));
  return { page, frameAt, marks, sent: site ? site.bytesSent() - sentBefore : null };
}
