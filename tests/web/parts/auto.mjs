// Automatic runs, read from the lit line frame by frame in the page: a whole
// run's cadence, Pause and Pause again, and Stop.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { lesson, screenAtTheEnd } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, settle, sleep, texts, watchLit } from "../lib/page.mjs";

export function automaticRuns(session, env) {
  describe("auto: automatic runs", () => {
    let page, where;
    const steps = () => page.evaluate(() => window.lessonSteps);
    const untilSteps = n => page.waitForFunction(n => window.lessonSteps.length >= n, { timeout: 20000 }, n);
    const untilEnd = () => page.waitForFunction(() => window.lessonSteps.length > 1 && window.lessonSteps.at(-1)[1] === 0,
                                                { timeout: 60000 });
    before(async () => {
      ({ page } = await open(session.browser, env.site.url));
      await enableScreenReader(page);
      where = await layout(page);
    });
    after(() => page?.close());

    test(`a whole run: the ${lesson.manualRun.length} steps of the run by hand, a second apart, about 31 s`, async t => {
      await watchLit(page, where);
      const started = await page.evaluate(() => performance.now());
      await click(page, where.buttons.Auto);
      await untilEnd();
      await settle(page);
      const log = (await steps()).slice(1);
      const ended = log.at(-1)[0];
      const gaps = log.slice(1).map(([t], k) => t - log[k][0]);
      gaps.sort((a, b) => a - b);
      const total = (ended - started) / 1000;
      const median = gaps[gaps.length >> 1];
      figure(t, `automatic run: ${total.toFixed(2)} s from Auto to the closing line, steps ${Math.round(gaps[0])} to ${Math.round(gaps.at(-1))} ms apart (median ${Math.round(median)})`);
      assert.deepEqual(log.map(([, line]) => line), lesson.manualRun.map(step => step.line), "the lines lit, one a step");
      // A busy machine delays a tick now and then; the next one is timed from it.
      assert.ok(total > 30.5 && total < 33.5, `about 31 s (${total.toFixed(2)})`);
      assert.ok(gaps[0] > 850 && gaps.at(-1) < 1350 && median > 950 && median < 1080,
                `steps a second apart (${Math.round(gaps[0])} to ${Math.round(gaps.at(-1))} ms, median ${Math.round(median)})`);
      assert.deepEqual(...screenAtTheEnd((await texts(page)).screen));
    });

    test("Pause: no step for 2.5 s; Pause again: the next step about a second later", async () => {
      await watchLit(page, where);
      await click(page, where.buttons.Auto);
      await untilSteps(5);
      await click(page, where.buttons.Pause);
      const paused = (await steps()).length;
      await sleep(2500);
      assert.equal((await steps()).length - paused, 0, "steps while paused");
      await click(page, where.buttons.Pause);
      const resumedAt = await page.evaluate(() => performance.now());
      await page.waitForFunction(n => window.lessonSteps.length > n, { timeout: 5000 }, paused);
      const next = (await steps())[paused][0] - resumedAt;
      assert.ok(next > 700 && next < 1400, `the next step ${Math.round(next)} ms after the click`);
      await untilEnd();
      await settle(page);
      assert.deepEqual(...screenAtTheEnd((await texts(page)).screen));
    });

    test("Stop: no line lit, the closing line at once, no step after it", async () => {
      await watchLit(page, where);
      await click(page, where.buttons.Auto);
      await untilSteps(8);
      await click(page, where.buttons.Stop);
      await settle(page);
      const stopped = (await steps()).length;
      assert.equal((await steps()).at(-1)[1], 0, "the line lit");
      assert.ok(((await texts(page)).screen ?? "").split("\n").includes(lesson.closingLine), "the closing line at once");
      await sleep(2000);
      assert.equal((await steps()).length, stopped, "steps after Stop");
    });
  });
}
