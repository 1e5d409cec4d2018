// The lesson as one file, opened from file://.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { pathToFileURL } from "node:url";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { lesson } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, seen, settle } from "../lib/page.mjs";
import { blocks, probePolicy } from "./policy.mjs";
import { measure, windowTests } from "./window.mjs";

export function singleFile(session, env, { withPolicy }) {
  describe("single: one file, from file://", () => {
    let page, box;
    before(async t => {
      const opened = await open(session.browser, pathToFileURL(env.singleFile).href);
      page = opened.page;
      figure(t, `first frame ${Math.round(opened.frameAt)} ms after navigation from file://`);
      box = await measure(page);
    });
    after(() => page?.close());
    windowTests(() => box);
    if (withPolicy)
      test(blocks, () => probePolicy(page, env.otherOrigin.url));
    test(`Start lights line ${lesson.manualRun[0].line}`, async () => {
      await enableScreenReader(page);
      const where = await layout(page);
      await click(page, where.buttons.Start);
      await settle(page);
      assert.equal((await seen(page, where)).lit[0], lesson.manualRun[0].line);
    });
  });
}
