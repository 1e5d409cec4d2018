// The page's picture held against the desktop window rendered offscreen
// (tools/screenshots): every long straight edge of the window (panels,
// bevels, cells, buttons) lies within 1 px of one in the desktop's picture,
// and the other way round.
import { test } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { windowBox } from "../lib/page.mjs";

// Runs in the page: the two pictures' edge pixels that belong to straight
// runs of at least 16 px, and those with no partner in the other.
async function edgesAgainst(shot, desktopUrl) {
  const load = src => new Promise((resolve, reject) => { const i = new Image(); i.onload = () => resolve(i); i.onerror = reject; i.src = src; });
  const pixels = image => {
    const c = document.createElement("canvas");
    c.width = image.width; c.height = image.height;
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    return { w: c.width, h: c.height, d: g.getImageData(0, 0, c.width, c.height).data };
  };
  const web = pixels(await load("data:image/png;base64," + shot));
  const desk = pixels(await load(desktopUrl));
  if (web.w !== desk.w || web.h !== desk.h)
    return { size: [web.w, web.h, desk.w, desk.h] };
  const grey = (p, x, y) => { const k = 4 * (y * p.w + x); return (p.d[k] * 299 + p.d[k + 1] * 587 + p.d[k + 2] * 114) / 1000; };
  const edges = p => {
    const h = new Uint8Array(p.w * p.h), v = new Uint8Array(p.w * p.h);
    for (let y = 0; y + 1 < p.h; ++y) {
      let run = 0;
      for (let x = 0; x <= p.w; ++x) {
        const edge = x < p.w && Math.abs(grey(p, x, y) - grey(p, x, y + 1)) > 40;
        if (edge) { ++run; continue; }
        if (run >= 16) for (let k = x - run; k < x; ++k) h[y * p.w + k] = 1;
        run = 0;
      }
    }
    for (let x = 0; x + 1 < p.w; ++x) {
      let run = 0;
      for (let y = 0; y <= p.h; ++y) {
        const edge = y < p.h && Math.abs(grey(p, x, y) - grey(p, x + 1, y)) > 40;
        if (edge) { ++run; continue; }
        if (run >= 16) for (let k = y - run; k < y; ++k) v[k * p.w + x] = 1;
        run = 0;
      }
    }
    return { h, v };
  };
  const a = edges(web), b = edges(desk);
  // A partner is an edge of the same direction at most 1 px away, in any direction.
  const near = (map, x, y) => {
    for (let dy = -1; dy <= 1; ++dy)
      for (let dx = -1; dx <= 1; ++dx) {
        const xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < web.w && yy < web.h && map[yy * web.w + xx]) return true;
      }
    return false;
  };
  const misses = [];
  let count = 0;
  for (const [from, to, name] of [[a, b, "page"], [b, a, "desktop"]])
    for (let y = 0; y < web.h; ++y)
      for (let x = 0; x < web.w; ++x) {
        for (const horizontal of [true, false]) {
          if (!(horizontal ? from.h : from.v)[y * web.w + x]) continue;
          ++count;
          if (!near(horizontal ? to.h : to.v, x, y))
            misses.push(`${name} ${horizontal ? "horizontal" : "vertical"} edge at ${x},${y}`);
        }
      }
  return { count, misses: misses.length, first: misses.slice(0, 8) };
}

export function holdAgainstDesktop(session, env) {
  const picture = "window-start.png";
  test(`desktop: every edge within 1 px of the desktop's ${picture}`, async t => {
    const { page } = await open(session.browser, env.site.url);
    try {
      const b = await windowBox(page);
      const shot = await page.screenshot({ encoding: "base64", clip: { x: b.x, y: b.y, width: b.w, height: b.h } });
      const result = await page.evaluate(edgesAgainst, shot, `${env.site.url}desktop/${picture}`);
      assert.ok(!result.size, `the page's window and the desktop's have one size (${result.size})`);
      t.diagnostic(`${result.count} edge pixels, ${result.misses} without a partner within 1 px`);
      assert.equal(result.misses, 0, result.first.join("; "));
    } finally {
      await page.close();
    }
  });
}
