// Whole runs by hand, by clicks and by keys, checked step by step: the lit
// line, the blue loop and the cells' marks from the pixels, the cells'
// values and the screen's text from the mirror; and key sequences from the
// window as it opens, each key's browser action cancelled.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { lesson, expectedRun, printedProblems } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, press, reload, seen, settle, sleep, texts, watchKeys, watchLit } from "../lib/page.mjs";

function shownAs(want) {
  return { lit: [want.lit], blue: want.blue, cells: { i: want.i, a: want.a }, i: want.i_value, a: want.a_value };
}

// The steps of a whole run, each a test: do(step) makes the step.
function wholeRun(title, session, env, doStep) {
  describe(title, () => {
    let page, where;
    before(async () => {
      ({ page } = await open(session.browser, env.site.url));
      await enableScreenReader(page);
      where = await layout(page);
      await watchKeys(page);
    });
    after(() => page?.close());
    expectedRun().forEach((want, step) => {
      test(`step ${step}: line ${want.lit || "none"} lit`, async () => {
        await doStep(page, where, step);
        await settle(page);
        const now = await seen(page, where), text = await texts(page);
        assert.deepEqual({ ...now, i: text.i, a: want.a_value === undefined ? undefined : text.a }, shownAs(want));
      });
    });
    test("the screen at the end", async () => assert.deepEqual(printedProblems((await texts(page)).screen), []));
  });
}

export function runByClicks(session, env) {
  wholeRun("clicks: a whole run by hand, by clicks", session, env,
           (page, where, step) => click(page, where.buttons[step === 0 ? "Start" : "Next"]));
}

export function runByKeys(session, env) {
  wholeRun("keys: a whole run by hand, by F7 and F8", session, env,
           (page, where, step) => press(page, step === 0 ? "F7" : step % 2 ? "F8" : "F7"));
}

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

export function keySequences(session, env) {
  describe("keys: key sequences from the window as it opens", () => {
    let page, where;
    before(async () => {
      ({ page } = await open(session.browser, env.site.url));
      await enableScreenReader(page);
      where = await layout(page);
    });
    after(() => page?.close());
    for (const sequence of sequences) {
      const skip = session.name === "webkit" && sequence.keys.includes("Shift+Tab")
        && "WebKitWebDriver hands the page Shift+Tab as the key \"Unidentified\"";
      test(`${sequence.what} (${sequence.keys.join(", ")})`, { skip }, async () => {
        await reload(page);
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
          assert.equal(after, sequence.lit, `line ${sequence.lit} lit`);
          assert.ok(next?.[1] === sequence.then && next[0] - pressed > 800 && next[0] - pressed < 1600,
                    `line ${sequence.then} lit about a second later (line ${next?.[1]} after ${Math.round((next?.[0] ?? NaN) - pressed)} ms)`);
        } else {
          assert.equal((await seen(page, where)).lit[0], sequence.lit, `line ${sequence.lit || "none"} lit`);
        }
        if (sequence.closing)
          assert.ok(((await texts(page)).screen ?? "").split("\n").includes(lesson.closingLine), "the closing line on the screen");
        const keys = await page.evaluate(() => window.lessonKeys);
        assert.ok(keys.length === sequence.keys.length + sequence.keys.filter(k => k.includes("+")).length
                  && keys.every(([key, prevented]) => prevented || ["Control", "Shift"].includes(key)),
                  `the browser's own action cancelled for every key (${JSON.stringify(keys)})`);
      });
    }
  });
}
