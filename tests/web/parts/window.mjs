// The window as the page shows it: its title, size and place, no frame of
// Qt's own, drawn at the device pixel ratio; the parts a screen reader finds;
// a phone, a browser window too small for it, and a browser without
// WebAssembly.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { lesson } from "../lib/lesson.mjs";
import { click, enableScreenReader, firstFrame, layout, seen, settle, sleep, windowBox } from "../lib/page.mjs";

export async function measure(page) {
  return page.evaluate(() => {
    const b = document.getElementById("lesson").getBoundingClientRect();
    const frames = window.lessonElements().filter(e => e.classList.contains("title-bar") || e.classList.contains("resize-outline"))
      .filter(e => e.getBoundingClientRect().height > 0).length;
    const canvases = window.lessonElements().filter(e => e.tagName === "CANVAS").map(c => ({ w: c.width, h: c.height,
      cw: c.getBoundingClientRect().width, ch: c.getBoundingClientRect().height }));
    return { title: document.title, x: b.left, y: b.top, w: b.width, h: b.height, vw: innerWidth, vh: innerHeight,
             frames, canvases, dpr: devicePixelRatio };
  });
}

// The tests of a window as a page opened at full size shows it; shown() is
// what measure() read of it.
export function windowTests(shown) {
  test("the page's title is the window's", () => assert.equal(shown().title, lesson.title));
  test(`the window is ${lesson.width} x ${lesson.height}`, () =>
    assert.deepEqual([shown().w, shown().h], [lesson.width, lesson.height]));
  test("the window stands centred", () => {
    const box = shown();
    assert.ok(Math.abs(box.x - (box.vw - box.w) / 2) <= 1 && Math.abs(box.y - (box.vh - box.h) / 2) <= 1,
              `at ${box.x}, ${box.y} in ${box.vw} x ${box.vh}`);
  });
  test("no title bar of Qt's own", () => assert.equal(shown().frames, 0));
  test("the window is drawn at the device pixel ratio", () => {
    const box = shown();
    const main = box.canvases.find(c => c.cw >= lesson.width - 1) ?? box.canvases[0];
    assert.ok(main && Math.abs(main.w - Math.round(main.cw * box.dpr)) <= 1 && Math.abs(main.h - Math.round(main.ch * box.dpr)) <= 1,
              `at ${box.dpr}: canvas ${main?.w} x ${main?.h} for ${main?.cw} x ${main?.ch}`);
  });
}

export function windowAsItOpens(session, env) {
  describe("window: as it opens, in a browser just started", () => {
    let opened, box, where;
    before(async t => {
      opened = await open(session.browser, env.site.url, { site: env.site });
      const { frameAt, marks, sent } = opened;
      figure(t, `${session.version}: first frame ${Math.round(frameAt)} ms after navigation (compiled at ${marks["lesson-compiled"]} ms, started at ${marks["lesson-started"]} ms), ${sent} bytes sent (gzip)`);
      box = await measure(opened.page);
      if (session.name === "chromium") {
        const b = await windowBox(opened.page);
        await opened.page.screenshot({ path: path.join(env.outDir, "window-web.png"),
                                       clip: { x: b.x - 24, y: b.y - 24, width: b.w + 48, height: b.h + 48 } });
      }
    });
    after(() => opened?.page.close());
    windowTests(() => box);
    test("the page has a Content-Security-Policy of its own", () => assert.ok(env.site.policy));
    test("the loading bar counted the whole program as it came", async () => {
      const whole = await opened.page.waitForFunction(() => document.getElementById("progress").value === 1,
                                                      { polling: 100, timeout: 5000 }).then(() => true, () => false);
      assert.ok(whole, `the bar stopped at ${await opened.page.evaluate(() => document.getElementById("progress").value)}`);
    });
    test("the screen-reader button turns the mirror on", async () => {
      await enableScreenReader(opened.page);
      where = await layout(opened.page);
    });
    test("the buttons, the code lines, the cells and the screen are in the accessibility tree", () => {
      assert.ok(where, "the mirror was not read");
      assert.ok(Object.values(where.buttons).every(Boolean) && where.lines.every(Boolean) && where.cells.i && where.cells.a && where.screen,
                JSON.stringify(where).slice(0, 400));
    });
  });
}

export function devicePixelRatios(session, env) {
  describe("dpr: the window drawn at other device pixel ratios", () => {
    for (const dpr of [1.5, 2]) {
      describe(`at ${dpr}`, () => {
        let page, box;
        before(async () => {
          ({ page } = await open(session.browser, env.site.url, { viewport: { width: 1280, height: 800, deviceScaleFactor: dpr } }));
          box = await measure(page);
        });
        after(() => page?.close());
        windowTests(() => box);
      });
    }
  });
}

export function phone(session, env) {
  test("phone: a phone held upright (390 x 844) shows the whole window and takes a tap", async t => {
    const { page } = await open(session.browser, env.site.url,
                                { viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } });
    try {
      const box = await page.evaluate(() => {
        const b = document.getElementById("lesson").getBoundingClientRect();
        const scale = visualViewport.scale;
        return { left: (b.left - visualViewport.offsetLeft) * scale, top: (b.top - visualViewport.offsetTop) * scale,
                 right: (b.right - visualViewport.offsetLeft) * scale, bottom: (b.bottom - visualViewport.offsetTop) * scale, scale };
      });
      t.diagnostic(`the window scaled by ${box.scale.toFixed(3)}`);
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= 390 + 0.5 && box.bottom <= 844 + 0.5,
                `the whole window on the screen (${JSON.stringify(box)})`);
      await enableScreenReader(page);
      const where = await layout(page);
      await page.touchscreen.tap(where.buttons.Start.x + where.buttons.Start.w / 2, where.buttons.Start.y + where.buttons.Start.h / 2);
      await settle(page);
      assert.equal((await seen(page, where)).lit[0], lesson.manualRun[0].line, "a tap on Start presses it");
      await page.screenshot({ path: path.join(env.outDir, "web-phone.png") });
    } finally {
      await page.close();
    }
  });
}

// A browser window smaller than the lesson's, as on a netbook: the whole
// window is seen, scaled down, with nothing to scroll, and clicks on the
// picture (no screen reader's mirror in the way) reach the buttons under them.
export function smallWindow(session, env) {
  const viewport = { width: 1000, height: 460, deviceScaleFactor: 1 };
  describe(`small: a ${viewport.width} x ${viewport.height} browser window`, () => {
    let page, where;
    before(async () => ({ page } = await open(session.browser, env.site.url, { viewport })));
    after(async () => {
      await page?.screenshot({ path: path.join(env.outDir, "web-small.png") });
      await page?.close();
    });
    test("shows the whole window, drawn to its corners, with nothing to scroll", async () => {
      const box = await page.evaluate(() => {
        const b = document.getElementById("frame").getBoundingClientRect();
        const s = document.scrollingElement;
        // The window's own corners, drawn.
        const corners = window.lessonPixels([[b.left + 2, b.top + 2], [b.right - 3, b.bottom - 3]]);
        return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, scrollWidth: s.scrollWidth, scrollHeight: s.scrollHeight, corners };
      });
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= viewport.width && box.bottom <= viewport.height &&
                box.scrollWidth <= viewport.width && box.scrollHeight <= viewport.height && box.corners.every(Boolean),
                JSON.stringify(box));
      await enableScreenReader(page);
      where = await layout(page);
      await page.reload({ waitUntil: "load" });
      await firstFrame(page);
    });
    for (const step of lesson.manualRun.slice(0, 2)) {
      test(`a click on ${step.press}'s picture presses it: line ${step.line} lit`, async () => {
        assert.ok(where, "the buttons were not found");
        await click(page, where.buttons[step.press]);
        await settle(page);
        assert.deepEqual((await seen(page, where)).lit, [step.line]);
      });
    }
  });
}

// A browser without WebAssembly is told so, in Russian, and nothing else happens.
export function withoutWebAssembly(session, env) {
  test("nowasm: without WebAssembly the page says so in Russian", async () => {
    const page = await session.browser.newPage();
    try {
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await page.goto(env.site.url, { waitUntil: "load" });
      await sleep(500);
      const status = await page.evaluate(() => document.getElementById("status").textContent);
      assert.ok(/WebAssembly/.test(status) && /[а-я]/.test(status) && !/[a-z]{4,}/.test(status.replace("WebAssembly", "").replace(/Chrome|Firefox|Edge|Safari/g, "")),
                JSON.stringify(status));
    } finally {
      await page.close();
    }
  });
}
