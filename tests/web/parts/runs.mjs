// Whole runs by hand, by clicks and by keys, checked step by step: the lit
// line, the blue loop and the cells' marks from the pixels, the cells'
// values and the screen's text from the mirror; and key sequences from the
// window as it opens, each key's browser action cancelled.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { draws, lesson, manualRun } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, press, reload, seen, settle, shown, sleep, texts, watchKeys, watchLit } from "../lib/page.mjs";

// The run by hand of lesson.json, each step a test: press(page, where, k)
// makes step k. The number a cell a shows where a step draws one is the
// number drawn; every step after it must show and print that number.
function wholeRun(title, session, env, press) {
  describe(title, () => {
    let page, where;
    const drawn = [];
    before(async () => {
      ({ page } = await open(session.browser, env.site.url));
      await enableScreenReader(page);
      where = await layout(page);
      await watchKeys(page);
    });
    after(() => page?.close());
    lesson.manualRun.forEach((step, k) => {
      test(`${k + 1}. ${step.press}: line ${step.line || "none"} lit`, async () => {
        await press(page, where, k);
        await settle(page);
        const now = await shown(page, where);
        if (draws(k))
          drawn.push(now.a[0]);
        const want = manualRun(drawn)[k];
        assert.deepEqual(now, { line: [want.line], blue: want.blue, i: want.i, a: want.a, screen: want.screen, enabled: want.enabled });
      });
    });
  });
}

export function runByClicks(session, env) {
  wholeRun("clicks: the run by hand, by clicks", session, env,
           (page, where, k) => click(page, where.buttons[lesson.manualRun[k].press]));
}

// F7 and F8 each press Start when it is enabled and otherwise Next: the run
// takes them in turn.
export function runByKeys(session, env) {
  wholeRun("keys: the run by hand, by F7 and F8", session, env, (page, where, k) => press(page, k % 2 ? "F8" : "F7"));
}

// The keys that move the focus and press buttons, from the window as it
// opens (the focus on Start): how far into the run by hand each sequence
// leads (steps), and whether the run then goes on by itself (on: the next
// step about a second later) or has ended (stopped: no line lit, the closing
// line on the screen).
const sequences = [
  { keys: ["Space"], steps: 1, what: "Space on Start starts a run" },
  { keys: ["Space", "Tab", "Shift+Tab", "Space"], steps: 2, what: "Tab and Shift+Tab come back to Next, Space steps" },
  { keys: ["Space", "Tab", "Space"], stopped: true, what: "Tab from Next to Stop, Space stops" },
  { keys: ["F7", "F8", "Pause"], steps: 2, on: true, what: "Pause in a manual run goes on by itself" },
  { keys: ["F9"], steps: 1, on: true, what: "F9 runs" },
  { keys: ["F9", "Ctrl+F2"], stopped: true, what: "Ctrl+F2 stops a run" },
];
const lineShown = sequence => (sequence.stopped ? lesson.manualRun.at(-1) : lesson.manualRun[sequence.steps - 1]).line;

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
        if (sequence.on) {
          // Timed from the last key as the page received it, whatever the delay
          // in reading the page: the line lit just after it, then the next. A
          // loaded machine may paint the key's own step a few hundred
          // milliseconds late; the next one is due a second after the key.
          await sleep(1800);
          const [keys, steps] = await page.evaluate(() => [window.lessonKeys, window.lessonSteps]);
          const pressed = keys.at(-1)[2];
          const painted = 600;
          const after = steps.filter(([t]) => t <= pressed + painted).at(-1)?.[1];
          const next = steps.find(([t, lit]) => t > pressed + painted && lit !== after);
          const then = lesson.manualRun[sequence.steps].line;
          assert.equal(after, lineShown(sequence), `line ${lineShown(sequence)} lit`);
          assert.ok(next?.[1] === then && next[0] - pressed > 800 && next[0] - pressed < 1600,
                    `line ${then} lit about a second later (line ${next?.[1]} after ${Math.round((next?.[0] ?? NaN) - pressed)} ms)`);
        } else {
          assert.equal((await seen(page, where)).lit[0], lineShown(sequence), `line ${lineShown(sequence) || "none"} lit`);
        }
        if (sequence.stopped)
          assert.ok(((await texts(page)).screen ?? "").split("\n").includes(lesson.closingLine), "the closing line on the screen");
        const keys = await page.evaluate(() => window.lessonKeys);
        assert.ok(keys.length === sequence.keys.length + sequence.keys.filter(k => k.includes("+")).length
                  && keys.every(([key, prevented]) => prevented || ["Control", "Shift"].includes(key)),
                  `the browser's own action cancelled for every key (${JSON.stringify(keys)})`);
      });
    }
  });
}
