// The copy tab's text selected with Ctrl+A, copied with Ctrl+C and read as
// the page put it on the clipboard.
import { test } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { lesson } from "../lib/lesson.mjs";
import { click, enableScreenReader, press, settle, sleep, windowBox } from "../lib/page.mjs";

export function copyTab(session, env) {
  test("copy: the copy tab's text selected and copied", async () => {
    const { page } = await open(session.browser, env.site.url);
    try {
      await enableScreenReader(page);
      const tab = await page.evaluate(name => {
        const e = window.lessonElements().find(e => e.innerHTML === name && e.getBoundingClientRect().width > 0);
        if (!e) return null;
        const b = e.getBoundingClientRect();
        return { x: b.left, y: b.top, w: b.width, h: b.height };
      }, lesson.copyTab);
      assert.ok(tab, `the copy tab "${lesson.copyTab}" is there`);
      await click(page, tab);
      await settle(page);
      await page.evaluate(() => {
        window.lessonCopied = null;
        // What the page put on the clipboard, read as the event ends (the
        // event's data is closed once it has been handled).
        window.addEventListener("copy", e => { window.lessonCopied = e.clipboardData?.getData("text/plain") || null; });
      });
      const box = await windowBox(page);
      await page.mouse.click(box.x + 200, box.y + 150);
      await press(page, "Ctrl+a");
      await press(page, "Ctrl+c");
      await sleep(300);
      let copied = await page.evaluate(() => window.lessonCopied);
      if (copied === null)
        copied = await page.evaluate(() => navigator.clipboard?.readText?.().catch(() => null) ?? null);
      assert.equal(copied?.replace(/\r/g, ""), lesson.program.join("\n"));
    } finally {
      await page.close();
    }
  });
}
