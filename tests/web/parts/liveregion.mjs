// What the live region hands a screen reader at every step of a run, by hand
// and automatic, with the same number drawn twice in a row. The program seeds
// its random numbers from the clock as it starts, so the page is opened with
// the clock held still until the program has started: one clock gives one
// run's numbers, and runs by hand at successive clocks find one that draws a
// number twice in a row. An automatic run says only the numbers it prints, so
// there two announcements in a row have the same words, and the second must
// still be a new text for a screen reader to read it.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { lesson, manualRun, printedOn, spokenInAutomaticRun } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, press, settle, sleep, texts, watchLit } from "../lib/page.mjs";

const unspoken = /\u200B/g;

// Held in the page until the program has started: the clock in ?clock=.
function holdClock() {
  const held = /[?&]clock=(\d+)/.exec(location.search);
  if (!held)
    return;
  const real = Date.now;
  Date.now = () => Number(held[1]);
  addEventListener("lessonstarted", () => { Date.now = real; }, { once: true });
}

async function watchRegion(page) {
  await page.evaluate(() => {
    window.lessonHeard = [];
    const region = document.getElementById("lesson-announcements");
    new MutationObserver(records => {
      for (const record of records)
        for (const node of record.addedNodes)
          window.lessonHeard.push(node.textContent);
    }).observe(region, { childList: true });
  });
}

const heard = page => page.evaluate(() => window.lessonHeard);

// Every line the region gained is a text of its own: a screen reader reads an
// addition that repeats the one before it as nothing new.
function allNew(lines) {
  return lines.every((line, k) => k === 0 || line !== lines[k - 1]);
}

async function openAt(browser, url, clock) {
  const { page } = await open(browser, `${url}?clock=${clock}`, { prepare: page => page.evaluateOnNewDocument(holdClock) });
  await enableScreenReader(page);
  await watchRegion(page);
  return page;
}

// A run by hand, key by key: what the region gained at each step, and the
// numbers the run printed.
async function runByHand(page) {
  const perStep = [];
  for (let step = 0; step < lesson.manualRun.length; ++step) {
    const before = (await heard(page)).length;
    await press(page, step === 0 ? "F7" : "F8");
    await page.waitForFunction(n => window.lessonHeard.length > n, { timeout: 3000 }, before).catch(() => {});
    await settle(page);
    perStep.push((await heard(page)).slice(before));
  }
  return { perStep, numbers: printedOn((await texts(page)).screen) };
}

const twiceInARow = numbers => numbers.some((n, k) => k > 0 && n === numbers[k - 1]);

export function liveRegion(session, env) {
  describe("announcements: what the live region hands a screen reader", () => {
    let context, clock = 1767225600000, numbers = [];
    before(async () => { context = await session.browser.createBrowserContext(); });
    after(() => context?.close());

    test("runs by hand at successive clocks until one draws a number twice in a row: one announcement a step, the step's own", async t => {
      const wrongRuns = [];
      for (let tries = 0; tries < 60; ++tries, ++clock) {
        const page = await openAt(context, env.site.url, clock);
        const run = await runByHand(page);
        await page.close();
        numbers = run.numbers;
        const want = manualRun(numbers).map(step => step.says);
        const wrong = run.perStep.map((got, step) => ({ step, got, want: want[step] }))
          .filter(({ got, want }) => got.length !== 1 || got[0].replace(unspoken, "") !== want);
        if (numbers.length !== lesson.manualRun.at(-1).printed || wrong.length)
          wrongRuns.push({ clock, numbers, wrong: wrong.slice(0, 3) });
        if (twiceInARow(numbers))
          break;
      }
      assert.deepEqual(wrongRuns, []);
      assert.ok(twiceInARow(numbers), `a clock found at which the program draws a number twice in a row (the last: ${numbers.join(" ")})`);
      t.diagnostic(`at the clock ${clock} the program draws ${numbers.join(" ")}`);
    });

    describe("an automatic run at that clock", () => {
      let page, lines, want;
      before(async () => {
        assert.ok(twiceInARow(numbers), "no clock at which a number is drawn twice in a row");
        page = await openAt(context, env.site.url, clock);
        const where = await layout(page);
        await watchLit(page, where);
        await click(page, where.buttons.Auto);
        await page.waitForFunction(() => window.lessonSteps.length > 1 && window.lessonSteps.at(-1)[1] === 0,
                                   { timeout: 60000 });
        await sleep(300);
        lines = await heard(page);
        want = spokenInAutomaticRun(numbers);
      });
      after(() => page?.close());
      test("each number as it is printed, then the end", t => {
        t.diagnostic(lines.map(l => l.replace(unspoken, "<U+200B>")).join(" | "));
        assert.deepEqual(lines.map(l => l.replace(unspoken, "")), want);
      });
      test("the number drawn twice in a row is announced twice, each a new text", () => assert.ok(allNew(lines), JSON.stringify(lines)));
      // Chromium hands a screen reader the region's lines as its accessibility tree has them.
      test("in the accessibility tree: each announcement a line of its own, each a new text",
           { skip: session.name !== "chromium" && "Chromium's accessibility tree only" }, async () => {
        const cdp = await page.createCDPSession();
        const { nodes } = await cdp.send("Accessibility.getFullAXTree");
        await cdp.detach();
        const byId = new Map(nodes.map(n => [n.nodeId, n]));
        const text = node => node.role?.value === "StaticText" ? node.name?.value ?? ""
                                                                : (node.childIds ?? []).map(id => byId.get(id)).filter(Boolean).map(text).join("");
        const log = nodes.find(n => n.role?.value === "log");
        const paragraphs = (log?.childIds ?? []).map(id => byId.get(id)).filter(Boolean).map(text);
        const recent = paragraphs.slice(-want.length);
        assert.deepEqual(recent.map(l => l.replace(unspoken, "")), want);
        assert.ok(allNew(recent), JSON.stringify(recent));
      });
    });
  });
}
