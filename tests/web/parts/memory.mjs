// 100 whole runs by keys, with the memory after the first and after the last.
import { test } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { lesson, screenAtTheEnd } from "../lib/lesson.mjs";
import { enableScreenReader, press, settle, texts } from "../lib/page.mjs";

const memory = page => page.evaluate(() => ({
  wasm: window.lessonModule?.HEAP8?.buffer.byteLength ?? null,
  js: performance.memory?.usedJSHeapSize ?? null,
}));
const mib = b => b === null ? "n/a" : (b / 1048576).toFixed(1) + " MiB";

export function hundredRuns(session, env) {
  test("memory: no growth of the wasm memory over 100 runs by keys", async t => {
    const { page } = await open(session.browser, env.site.url);
    try {
      await enableScreenReader(page);
      const after = [];
      for (let run = 1; run <= 100; ++run) {
        await press(page, "F7");
        for (let step = 1; step < lesson.manualRun.length; ++step)
          await press(page, "F8");
        await settle(page);
        if (run === 1 || run === 100) {
          await page.evaluate(() => window.gc?.());
          const m = await memory(page);
          figure(t, `after ${run} run${run > 1 ? "s" : ""} by keys: wasm memory ${mib(m.wasm)}, JS heap ${mib(m.js)}`);
          after.push(m);
        }
      }
      assert.equal(after[1].wasm, after[0].wasm);
      assert.deepEqual(...screenAtTheEnd((await texts(page)).screen), "the 100th run");
    } finally {
      await page.close();
    }
  });
}
