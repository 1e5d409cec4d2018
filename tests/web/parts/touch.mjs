// The page on touch-only devices, as Chromium emulates them: phones held
// either way, tablets, a Chromebook. On each the whole window is on the
// screen with nothing to scroll, and taps press the buttons under them.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { lesson } from "../lib/lesson.mjs";
import { enableScreenReader, layout, seen, settle } from "../lib/page.mjs";
const devices = [
  { name: "phone held upright", width: 390, height: 844, deviceScaleFactor: 3, isMobile: true },
  { name: "phone on its side", width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, isLandscape: true },
  { name: "tablet held upright", width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true },
  { name: "tablet on its side", width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, isLandscape: true },
  { name: "Chromebook", width: 1366, height: 768, deviceScaleFactor: 1, isMobile: false, isLandscape: true },
];

export function touchDevices(session, env) {
  describe("touch: touch-only devices", () => {
    for (const { name, ...device } of devices) {
      describe(`${name} (${device.width} x ${device.height})`, () => {
        let page, where;
        before(async () => ({ page } = await open(session.browser, env.site.url, { viewport: { ...device, hasTouch: true } })));
        after(() => page?.close());
        test("the whole window on the screen, nothing to scroll", async t => {
          // Where the window is on the screen: the page's box in the visual
          // viewport, times the scale the page is shown at.
          const box = await page.evaluate(() => {
            const b = document.getElementById("lesson").getBoundingClientRect();
            const v = visualViewport, s = document.scrollingElement;
            return { left: (b.left - v.offsetLeft) * v.scale, top: (b.top - v.offsetTop) * v.scale,
                     right: (b.right - v.offsetLeft) * v.scale, bottom: (b.bottom - v.offsetTop) * v.scale,
                     size: b.width * v.scale / 854,
                     // A page scaled to fit has a layout viewport of a fractional
                     // height, which the whole pixels of these figures round apart.
                     scrolls: s.scrollWidth > s.clientWidth + 1 || s.scrollHeight > s.clientHeight + 1 };
          });
          figure(t, `the window at ${box.size.toFixed(2)} of its size`);
          assert.ok(box.left >= -0.5 && box.top >= -0.5 && box.right <= device.width + 0.5 && box.bottom <= device.height + 0.5 && !box.scrolls,
                    JSON.stringify(box));
        });
        for (const step of lesson.manualRun.slice(0, 2)) {
          test(`a tap on ${step.press} lights line ${step.line}`, async () => {
            if (!where) {
              await enableScreenReader(page);
              where = await layout(page);
            }
            const b = where.buttons[step.press];
            await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
            await settle(page);
            assert.deepEqual((await seen(page, where)).lit, [step.line]);
          });
        }
      });
    }
  });
}
