// The site kept for use with no network, and a new version taken whole. Two
// versions of the site are made from the one build with pack-web, each with a
// mark of its own in its glue, its loader and its program (a custom section of
// the wasm), so that the page can say which version each of its parts came
// from. Each is served by a server of its own that can be stopped and started
// again on its port; a server that hands out the page and drops every other
// request stands for a network lost in the middle of a first visit.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { trialServer } from "../lib/server.mjs";
import { lesson } from "../lib/lesson.mjs";
import { click, enableScreenReader, firstFrame, layout, seen, settle } from "../lib/page.mjs";

const here = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..", "..", "..");

function leb128(n) {
  const bytes = [];
  do {
    let byte = n & 0x7f;
    n >>>= 7;
    if (n)
      byte |= 0x80;
    bytes.push(byte);
  } while (n);
  return Buffer.from(bytes);
}

function customSection(name, text) {
  const payload = Buffer.concat([leb128(Buffer.byteLength(name)), Buffer.from(name), Buffer.from(text)]);
  return Buffer.concat([Buffer.from([0]), leb128(payload.length), payload]);
}

let made = null;

// Versions a and b of the site, made once for both browsers.
function versions(siteDir) {
  if (made)
    return made;
  const build = path.resolve(siteDir, "..", "build");
  const work = mkdtempSync(path.join(tmpdir(), "lesson-versions-"));
  const versionsMade = { work };
  for (const mark of ["a", "b"]) {
    const src = path.join(work, mark, "build", "src");
    mkdirSync(src, { recursive: true });
    writeFileSync(path.join(src, "loop-lesson.js"),
                  readFileSync(path.join(build, "src", "loop-lesson.js"), "utf-8") + `\nglobalThis.lessonGlueMark = "${mark}";\n`);
    writeFileSync(path.join(src, "qtloader.js"),
                  readFileSync(path.join(build, "src", "qtloader.js"), "utf-8") + `\nglobalThis.lessonLoaderMark = "${mark}";\n`);
    writeFileSync(path.join(src, "loop-lesson.wasm"),
                  Buffer.concat([readFileSync(path.join(build, "src", "loop-lesson.wasm")), customSection("lesson-mark", mark)]));
    execFileSync("python3", [path.join(here, "scripts", "pack-web"), src, path.join(work, mark),
                             path.join(build, "src", "loop-lesson-page.json")], { stdio: "ignore" });
    const site = path.join(work, mark, "site");
    const key = /const key = "([^"]+)"/.exec(readFileSync(path.join(site, "sw.js"), "utf-8"))[1];
    versionsMade[mark] = { mark, site, key };
  }
  made = versionsMade;
  return made;
}

export function removeVersions() {
  if (made)
    rmSync(made.work, { recursive: true, force: true });
  made = null;
}

// Which version each part of the page came from: the page (by the key it asks
// for its files by), the glue, the loader and the program.
async function partsOf(page, versionsByKey) {
  const parts = await page.evaluate(async () => {
    const src = document.querySelector('script[src^="loop-lesson.js"]')?.getAttribute("src") ?? "";
    const module = await window.lessonWasm;
    const section = WebAssembly.Module.customSections(module, "lesson-mark")[0];
    return { key: new URLSearchParams(src.split("?")[1] ?? "").get("v"), glue: globalThis.lessonGlueMark,
             loader: globalThis.lessonLoaderMark, program: section ? new TextDecoder().decode(section) : null,
             controlled: !!navigator.serviceWorker?.controller };
  });
  return { ...parts, page: versionsByKey[parts.key] ?? null };
}

async function kept(page) {
  return page.evaluate(async () => (await caches.keys()).filter(k => k.startsWith("loop-lesson-")).sort());
}

async function waitKept(page, key) {
  await page.waitForFunction(async key => !!navigator.serviceWorker?.controller
                                          && JSON.stringify(await caches.keys()) === JSON.stringify([key]),
                             { polling: 200, timeout: 60000 }, key).catch(() => {});
}

// How much of the program the loading bar counted as it came, once it has
// counted all it will; null when it counted nothing.
async function counted(page) {
  await page.waitForFunction(() => document.getElementById("progress").value === 1, { polling: 100, timeout: 5000 })
    .catch(() => {});
  return page.evaluate(() => {
    const bar = document.getElementById("progress");
    return bar.position === -1 ? null : bar.value;
  });
}

// Start lights the loop's line: the program that came runs.
async function runs(page) {
  await enableScreenReader(page);
  const where = await layout(page);
  await click(page, where.buttons.Start);
  await settle(page);
  return (await seen(page, where)).lit[0] === lesson.manualRun[0].line;
}

// A first visit to a site of a trial server, in a context of its own, and
// leaving it.
async function firstVisit(session, site, serving) {
  const server = trialServer();
  const url = await server.serve(site, serving);
  const context = await session.browser.createBrowserContext();
  const { page } = await open(context, url);
  return { server, context, page };
}

async function leave({ server, context, page }) {
  await page?.close();
  await context?.close();
  await server?.stop().catch(() => {});
}

export function offlineAndUpdate(session, env) {
  describe("offline: the site kept with no server, and a new version taken whole", () => {
    let a, b, byKey, server, context, page;
    before(async () => {
      ({ a, b } = versions(env.siteDir));
      byKey = { [a.key.replace("loop-lesson-", "")]: "a", [b.key.replace("loop-lesson-", "")]: "b" };
      ({ server, context, page } = await firstVisit(session, a.site));
    });
    after(() => leave({ server, context, page }));
    test("after a first visit the site is kept under its version's key", async () => {
      await waitKept(page, a.key);
      assert.deepEqual(await kept(page), [a.key]);
    });
    const trials = [
      { what: "the server gone", change: () => server.stop(), want: "a" },
      { what: "version b published", change: () => server.serve(b.site), want: "b", then: () => b.key },
      { what: "the server gone again", change: () => server.stop(), want: "b" },
    ];
    for (const trial of trials) {
      test(`${trial.what}: the page opens again, all of version ${trial.want}, and runs`, async t => {
        await trial.change();
        const loaded = await page.reload({ waitUntil: "load", timeout: 20000 }).then(() => firstFrame(page)).catch(e => e);
        assert.equal(typeof loaded, "number", `the page opens again (${loaded?.message ?? loaded})`);
        const parts = await partsOf(page, byKey);
        const ran = await runs(page);
        figure(t, `${trial.what}: reloaded, first frame ${Math.round(loaded)} ms, page ${parts.page}, glue ${parts.glue}, loader ${parts.loader}, program ${parts.program}, ${ran ? "runs" : "does not run"}`);
        assert.ok([parts.page, parts.glue, parts.loader, parts.program].every(p => p === trial.want),
                  `page, glue, loader and program all of version ${trial.want} (${JSON.stringify(parts)})`);
        assert.ok(ran, `Start lights line ${lesson.manualRun[0].line}`);
        if (trial.then) {
          await waitKept(page, trial.then());
          assert.deepEqual(await kept(page), [trial.then()], "then kept under its key alone");
        }
      });
    }
  });
}

// A first visit that gets the page and none of the program's files: the page
// says so, in Russian.
export function unreachableServer(session, env) {
  test("offline: a first visit that gets the page and not the program says so in Russian", async t => {
    const { a } = versions(env.siteDir);
    const server = trialServer();
    const url = await server.serve(a.site, { onlyThePage: true });
    const context = await session.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.goto(url, { waitUntil: "load" }).catch(() => {});
      await page.waitForFunction(() => document.getElementById("status")?.textContent !== "Урок загружается…",
                                 { timeout: 15000 }).catch(() => {});
      const shown = await page.evaluate(() => ({ status: document.getElementById("status").textContent,
                                                 visible: document.getElementById("loading").offsetHeight > 0 }));
      t.diagnostic(`the page says "${shown.status}"`);
      assert.ok(shown.visible && /нет связи/.test(shown.status) && !/[A-Za-z]{3,}/.test(shown.status), JSON.stringify(shown));
      await page.close();
    } finally {
      await context.close();
      await server.stop().catch(() => {});
    }
  });
}

// A server that does not know the program's type sends it as
// application/octet-stream: the page compiles its bytes all the same, counted
// by the bar as they come on a first visit, and taken whole from the kept
// site on the next.
export function untypedProgram(session, env) {
  describe("offline: the program sent as application/octet-stream", () => {
    let a, server, context, page;
    before(async () => {
      ({ a } = versions(env.siteDir));
      ({ server, context, page } = await firstVisit(session, a.site, { wasmType: "application/octet-stream" }));
    });
    after(() => leave({ server, context, page }));
    test("a first visit: the bar counts the whole program, and it runs", async () => {
      assert.equal(await counted(page), 1);
      assert.ok(await runs(page), `Start lights line ${lesson.manualRun[0].line}`);
    });
    test("opened again from the kept site: nothing counted, and it runs", async () => {
      await waitKept(page, a.key);
      const loaded = await page.reload({ waitUntil: "load", timeout: 20000 }).then(() => firstFrame(page)).catch(e => e);
      assert.equal(typeof loaded, "number", `the page opens again (${loaded?.message ?? loaded})`);
      assert.equal((await partsOf(page, { [a.key.replace("loop-lesson-", "")]: "a" })).controlled, true);
      assert.equal(await counted(page), null);
      assert.ok(await runs(page), `Start lights line ${lesson.manualRun[0].line}`);
    });
  });
}
