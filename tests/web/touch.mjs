// The page on touch-only devices, as Chromium emulates them: phones held
// either way, tablets, a Chromebook. On each the whole window is on the
// screen with nothing to scroll, and taps press the buttons under them.
const devices = [
  { name: "phone held upright", width: 390, height: 844, deviceScaleFactor: 3, isMobile: true },
  { name: "phone on its side", width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, isLandscape: true },
  { name: "tablet held upright", width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true },
  { name: "tablet on its side", width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, isLandscape: true },
  { name: "Chromebook", width: 1366, height: 768, deviceScaleFactor: 1, isMobile: false, isLandscape: true },
];

export async function touchDevices(browser, t) {
  for (const { name, ...device } of devices) {
    const { page } = await t.open(browser, t.siteUrl, { ...device, hasTouch: true });
    const label = `${name} (${device.width} x ${device.height})`;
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
    t.figure(`${label}: the window at ${box.size.toFixed(2)} of its size`);
    t.check(box.left >= -0.5 && box.top >= -0.5 && box.right <= device.width + 0.5 && box.bottom <= device.height + 0.5 && !box.scrolls,
            `${label}: the whole window on the screen, nothing to scroll (${JSON.stringify(box)})`);
    await t.enableScreenReader(page);
    const where = await t.layout(page);
    const want = t.expectedRun();
    for (const [step, button] of ["Start", "Next"].entries()) {
      const b = where.buttons[button];
      await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
      await t.settle(page);
      const lit = (await t.seen(page, where)).lit;
      t.check(lit.length === 1 && lit[0] === want[step].lit, `${label}: a tap on ${button} lights line ${want[step].lit} (seen ${lit.join(",") || "none"})`);
    }
    await page.close();
  }
}
