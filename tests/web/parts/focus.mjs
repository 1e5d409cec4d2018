// The page's focus as a screen reader follows it: from the top of the page,
// Tab comes to the screen-reader button and then into the window, and at
// every key after that the page's focus is on the element that stands for
// the window's focused control, whose press is what Space gives. Read from
// the page's focused element and its live region (focusHelpers in
// lib/page.mjs), with no screen reader.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { enabledIn, lesson, spokenPattern } from "../lib/lesson.mjs";
import { click, enabledButtons, layout, press, settle, sleep } from "../lib/page.mjs";

const announced = () => window.lessonSaid;
const focused = page => page.evaluate(() => window.lessonFocused());
const mirrored = page => page.waitForFunction(() => window.lessonElements().filter(e => e.tagName === "BUTTON").length >= 5,
                                              { timeout: 10000 });

// Each row: the key, the control the window's focus and so the page's must be
// on after it, and what the live region must say of the press, if anything.
// From the window as it opens, with the focus on Start.
const said = {
  start: spokenPattern(lesson.manualRun[0].says),
  step: spokenPattern(lesson.manualRun[1].says),
  stopped: spokenPattern(lesson.spoken.endNothingPrinted),
  paused: spokenPattern(lesson.spoken.paused),
  stoppedAutomatic: spokenPattern(lesson.spoken.endOfAutomaticRun),
};
const rows = [
  { key: "Tab", focus: "Auto", what: "Tab from Start skips the disabled buttons to Auto" },
  { key: "Tab", focus: "Экран:", readOnly: true, what: "Tab from Auto to the screen, a text that cannot be changed, named by its label" },
  { key: "Tab", focus: "Демонстрация", what: "Tab from the screen to the tab of the page shown" },
  { key: "Tab", focus: "Start", what: "Tab round the window back to Start" },
  { key: "Shift+Tab", focus: "Демонстрация", what: "Shift+Tab from Start to the tab" },
  { key: "Tab", focus: "Start", what: "Tab back to Start" },
  { key: "Tab", focus: "Auto", what: "Tab to Auto again" },
  { key: "Shift+Tab", focus: "Start", what: "Shift+Tab comes back to Start" },
  { key: "Space", focus: "Next", said: said.start, what: "Space on Start starts a run and hands on to Next" },
  { key: "Space", focus: "Next", said: said.step, what: "Space on Next steps" },
  { key: "Tab", focus: "Stop", what: "Tab from Next to Stop" },
  { key: "Shift+Tab", focus: "Next", what: "Shift+Tab from Stop to Next" },
  { key: "Tab", focus: "Stop", what: "Tab to Stop again" },
  { key: "Space", focus: "Start", said: said.stopped, what: "Space on Stop ends the run and gives the focus back to Start" },
  { key: "Tab", focus: "Auto", what: "Tab to Auto" },
  { key: "Space", focus: "Pause", what: "Space on Auto runs and hands on to Pause" },
  { key: "Space", focus: "Pause", said: said.paused, what: "Space on Pause pauses" },
  { key: "Shift+Tab", focus: "Stop", what: "Shift+Tab from Pause to Stop" },
  { key: "Space", focus: "Auto", said: said.stoppedAutomatic, what: "Space on Stop ends the automatic run and gives the focus back to Auto" },
  { key: "Shift+Tab", focus: "Start", what: "Shift+Tab from Auto to Start" },
  { key: "Enter", focus: "Next", said: said.start, what: "Enter on Start starts a run" },
  { key: "Enter", focus: "Next", said: said.step, what: "Enter on Next steps" },
  { key: "Tab", focus: "Stop", what: "Tab from Next to Stop" },
  { key: "Enter", focus: "Start", said: said.stopped, what: "Enter on Stop ends the run and gives the focus back to Start" },
];

export function focus(session, env) {
  describe("focus: the page's focus kept with the window's", () => {
    let page;
    before(async () => ({ page } = await open(session.browser, env.site.url)));
    after(() => page?.close());

    test(`Tab from the top of the page comes to the screen-reader button "${lesson.screenReaderButton}"`, async () => {
      await press(page, "Tab");
      const now = await focused(page);
      assert.ok(now?.id === "lesson-screen-reader" && now.name === lesson.screenReaderButton, `focus on ${JSON.stringify(now)}`);
    });
    test("Space on the screen-reader button turns the mirror on, says so, keeps the focus there and presses nothing", async () => {
      const before = (await page.evaluate(announced)).length;
      await press(page, "Space");
      await mirrored(page);
      await settle(page);
      const now = await focused(page);
      assert.ok(now?.id === "lesson-screen-reader" && now.name === lesson.screenReaderOn && (await page.evaluate(announced)).length === before,
                `focus on ${JSON.stringify(now)}`);
    });
    test("Tab from the screen-reader button comes to Start in the window, and the button is left out", async () => {
      await press(page, "Tab");
      await page.waitForFunction(() => { const f = window.lessonFocused?.(); return f && f.inWindow; }, { timeout: 5000 })
        .catch(() => {});
      const now = await focused(page);
      assert.ok(now?.inWindow && now.tag === "BUTTON" && now.name === "Start" && !now.disabled, `focus on ${JSON.stringify(now)}`);
      assert.equal(await page.evaluate(() => document.getElementById("lesson-screen-reader")?.hidden), true,
                   "the screen-reader button is left out once Tab has gone into the window");
    });
    // Buttons the window has disabled are read as disabled, and still there.
    test("at start the buttons are read as enabled and disabled as the idle window has them", async () => {
      assert.deepEqual(await enabledButtons(page), enabledIn("idle"));
    });

    for (const row of rows) {
      test(`${row.what}: the page's focus on ${row.focus}, ${row.said ? `the live region says ${row.said}` : "nothing said"}`, async () => {
        const count = (await page.evaluate(announced)).length;
        await press(page, row.key);
        // The window hands the focus on a moment after some presses, and a
        // press by Enter (the element's own click) is a moment long.
        await page.waitForFunction((name, said, count) => window.lessonFocused?.()?.name === name &&
          (!said || window.lessonSaid.slice(count).some(line => new RegExp(said).test(line.replace(/\u200b/g, "")))),
          { timeout: 3000 }, row.focus, row.said?.source, count).catch(() => {});
        await settle(page);
        const now = await focused(page);
        const lines = (await page.evaluate(announced)).slice(count);
        const heard = lines.map(line => line.replace(/\u200b/g, ""));
        assert.ok(now?.inWindow && now.name === row.focus && !now.disabled && (!row.readOnly || now.readOnly),
                  `focus on ${JSON.stringify(now)}`);
        assert.ok(row.said ? heard.some(line => row.said.test(line)) : lines.length === 0, `said ${JSON.stringify(lines)}`);
      });
    }

    // The other way: a control's element given the page's focus, as a screen
    // reader's own keys or a touch give it, takes the window's focus with it,
    // so that Space presses that control; a click on the window's picture moves
    // the page's focus to what it pressed.
    test("Auto's element given the page's focus: Space presses Auto, whose run says nothing before its first number, and the focus goes on to Pause", async () => {
      await page.evaluate(() => {
        window.lessonElements().find(e => e.tagName === "BUTTON" && e.innerHTML === "Auto")?.focus();
      });
      await settle(page);
      const count = (await page.evaluate(announced)).length;
      await press(page, "Space");
      await page.waitForFunction(() => window.lessonFocused?.()?.name === "Pause", { timeout: 3000 }).catch(() => {});
      const now = await focused(page);
      const lines = (await page.evaluate(announced)).slice(count);
      assert.ok(now?.name === "Pause" && lines.length === 0, `on ${JSON.stringify(now)}, said ${JSON.stringify(lines)}`);
    });
    const clicks = [
      { button: "Stop", focus: "Auto", what: "a click on Stop's picture ends the run, and the page's focus follows the window's back to Auto" },
      { button: "Start", focus: "Next", what: "a click on Start's picture moves the page's focus to Next, where the window's went" },
    ];
    for (const { button, focus, what } of clicks) {
      test(what, async () => {
        const where = await layout(page);
        await click(page, where.buttons[button]);
        await page.waitForFunction(name => window.lessonFocused?.()?.name === name, { timeout: 3000 }, focus).catch(() => {});
        const now = await focused(page);
        assert.ok(now?.inWindow && now.name === focus, `on ${JSON.stringify(now)}`);
      });
    }
  });
}

// The screen-reader button pressed as a screen reader's user presses it, with
// Space on the button, in a fresh window: it must press nothing of the
// window's (the window's focused button is Start, whose press is announced).
export function screenReaderButtonBySpace(session, env) {
  describe("button: Space on the screen-reader button", () => {
    let page;
    before(async () => ({ page } = await open(session.browser, env.site.url)));
    after(() => page?.close());
    const announcements = () => document.getElementById("lesson-announcements")?.childElementCount ?? 0;
    let before_;
    test("the screen-reader button takes the focus", async () => {
      before_ = await page.evaluate(announcements);
      const took = await page.evaluate(() => {
        const button = document.getElementById("lesson-screen-reader");
        button?.focus();
        return !!button && document.activeElement === button;
      });
      assert.ok(took);
    });
    test("Space on it turns the mirror on and presses nothing in the window", async () => {
      await press(page, "Space");
      await mirrored(page);
      await settle(page);
      await sleep(500);
      assert.equal(await page.evaluate(announcements) - before_, 0, "announcements");
    });
  });
}
