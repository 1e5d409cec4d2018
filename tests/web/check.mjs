// The lesson's web page, used as a learner uses it, in Chromium, Firefox and
// WebKit: served on 127.0.0.1, and as one file from file://.
//   node --test-reporter=spec check.mjs SITE_DIR SINGLE_FILE DESKTOP_PNG_DIR OUT_DIR
// Each browser is a suite of node:test, each part of the check (parts/) a
// suite or test in it, so that a failure names the browser, the part and the
// case. What the window shows is read from the page's pixels (the lit line,
// the blue loop, the cells' colours), where things are from the page's
// accessibility mirror, and what the screen prints from the text that mirror
// carries (lib/page.mjs). The figures (bytes sent, first frames, memory,
// times) are printed under their tests and listed at the end, not held to a
// limit. The exit status is 0 when every test passed and 1 when any failed.
//
// LESSON_BROWSERS (say "chromium firefox") checks only those browsers;
// LESSON_PARTS (say "keys copy") runs only those parts, beside the window as
// it opens and the single file, which always run. The parts: policy,
// desktop, accessibility, clicks, keys, auto, copy, memory, dpr, phone,
// touch, dark, nowasm, small, button, focus, again, slow, announcements,
// offline.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { browsers, policyViolations } from "./lib/browsers.mjs";
import { printFigures } from "./lib/figures.mjs";
import { elsewhere, siteServer } from "./lib/server.mjs";
import { webkitDrives } from "./lib/webkit.mjs";
import { accessibilityTree } from "./parts/accessibility.mjs";
import { automaticRuns } from "./parts/auto.mjs";
import { darkContrast } from "./parts/contrast.mjs";
import { copyTab } from "./parts/copy.mjs";
import { holdAgainstDesktop } from "./parts/desktop.mjs";
import { focus, screenReaderButtonBySpace } from "./parts/focus.mjs";
import { liveRegion } from "./parts/liveregion.mjs";
import { hundredRuns } from "./parts/memory.mjs";
import { offlineAndUpdate, removeVersions, unreachableServer, untypedProgram } from "./parts/offline.mjs";
import { policy } from "./parts/policy.mjs";
import { keySequences, runByClicks, runByKeys } from "./parts/runs.mjs";
import { singleFile } from "./parts/single.mjs";
import { firstFrameAgain, secondVisit, slowMachine } from "./parts/speed.mjs";
import { touchDevices } from "./parts/touch.mjs";
import { devicePixelRatios, phone, smallWindow, windowAsItOpens, withoutWebAssembly } from "./parts/window.mjs";

const [siteDir, singleFilePath, desktopDir, outDir] = process.argv.slice(2).map(p => path.resolve(p));
const site = await siteServer(siteDir, desktopDir);
const otherOrigin = await elsewhere();
const env = { siteDir, singleFile: singleFilePath, outDir, site, otherOrigin };

// The parts in the order they run, each with the browsers it runs in when
// not in all.
const parts = [
  ["policy", policy],
  ["desktop", holdAgainstDesktop],
  ["accessibility", accessibilityTree, ["chromium"]],
  ["clicks", runByClicks],
  ["keys", runByKeys],
  ["keys", keySequences],
  ["auto", automaticRuns],
  ["copy", copyTab],
  ["memory", hundredRuns],
  ["dpr", devicePixelRatios],
  ["phone", phone, ["chromium"]],
  ["touch", touchDevices, ["chromium"]],
  ["dark", darkContrast, ["chromium", "firefox"]],
  ["nowasm", withoutWebAssembly],
  ["small", smallWindow],
  ["button", screenReaderButtonBySpace],
  ["focus", focus],
  ["again", firstFrameAgain],
  ["again", secondVisit],
  ["slow", slowMachine, ["chromium"]],
  ["announcements", liveRegion],
  ["offline", offlineAndUpdate],
  ["offline", unreachableServer],
  ["offline", untypedProgram],
];
const chosen = process.env.LESSON_PARTS?.split(" ").filter(Boolean);
const wanted = name => !chosen || chosen.includes(name);

for (const name of (process.env.LESSON_BROWSERS ?? "chromium firefox webkit").split(" ").filter(Boolean)) {
  describe(name, () => {
    const session = { name, browser: null, version: null };
    let profile;
    before(async () => {
      profile = mkdtempSync(path.join(tmpdir(), `lesson-${name}-`));
      session.browser = await browsers[name](profile);
      session.version = await session.browser.version();
      if (name === "chromium")
        await session.browser.defaultBrowserContext().overridePermissions(site.url.slice(0, -1),
          ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    });
    after(async () => {
      await session.browser?.close();
      rmSync(profile, { recursive: true, force: true });
    });
    const drives = part => name !== "webkit" || webkitDrives.includes(part);
    windowAsItOpens(session, env);
    for (const [part, define, only] of parts)
      if (wanted(part) && drives(part) && (!only || only.includes(name)))
        define(session, env);
    singleFile(session, env, { withPolicy: wanted("policy") });
    test("no violation of the page's policy in any page the check opened", () => assert.deepEqual(policyViolations(), []));
  });
}

after(() => {
  otherOrigin.close();
  removeVersions();
  site.close();
});
let printed = false;
process.on("beforeExit", () => {
  if (!printed) {
    printed = true;
    printFigures();
  }
});
