// With the browser's dark preference the window takes the dark face Qt gives
// it (the code and the screen keep their own light backgrounds), and every
// text the learner reads stays legible: after Start, Next, Next the contrast
// of each text against the background it is drawn on, read from the
// canvas's pixels, is at least 4.5:1 (the embossed captions of the memory,
// the cells and the screen at least the 2.30:1 they have in the light face),
// and so is the program's code before any run has coloured it. As on the
// desktop (tests/tst_contrast.cpp): the background is the commonest colour
// of the text's area; the text is, for ordinary text, the colour that stands
// out most from it (its strokes' core) among colours seen at least three
// times, and for embossed text the commonest colour after the background,
// the text in front.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { browsers, open } from "../lib/browsers.mjs";
import { enabledIn, lesson } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, pixelsOf, placesOf, settle } from "../lib/page.mjs";

// WCAG's relative luminance of a colour 0xRRGGBB, and the contrast ratio of two.
function luminance(colour) {
  const linear = c => { const s = c / 255; return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * linear(colour >> 16 & 255) + 0.7152 * linear(colour >> 8 & 255) + 0.0722 * linear(colour & 255);
}
function contrastRatio(a, b) {
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}
const hex = colour => "#" + colour.toString(16).padStart(6, "0");

function countsOf(pixels) {
  const counts = new Map();
  for (const colour of pixels)
    counts.set(colour, (counts.get(colour) ?? 0) + 1);
  return counts;
}

function measure(pixels, embossed) {
  const counts = countsOf(pixels);
  const [background] = [...counts].reduce((best, pair) => pair[1] > best[1] ? pair : best);
  let text = null, ratio = 0, commonest = 0;
  for (const [colour, count] of counts) {
    if (colour === background || count < 3)
      continue;
    const contrast = contrastRatio(colour, background);
    if (embossed ? count > commonest : contrast > ratio) {
      commonest = count;
      text = colour;
      ratio = contrast;
    }
  }
  return { background, text, ratio };
}

const inset = (r, by) => r && { x: r.x + by, y: r.y + by, w: r.w - 2 * by, h: r.h - 2 * by };

// A button's caption: its face inside the bevel, right of the glyph, which
// is the first run of columns with ink, ended by a gap as wide as the
// glyph's spacing from the caption. A face may be shaded from top to bottom:
// ink is what differs from its row's first pixel.
function captionOf({ w, h, pixels }) {
  const ink = x => { for (let y = 0; y < h; ++y) if (pixels[y * w + x] !== pixels[y * w]) return true; return false; };
  let x = 0;
  while (x < w && !ink(x))
    ++x;
  for (let gap = 0; x < w && gap < lesson.glyphGap; ++x)
    gap = ink(x) ? 0 : gap + 1;
  const caption = [];
  for (let y = 0; y < h; ++y)
    caption.push(...pixels.slice(y * w + x, (y + 1) * w));
  return caption;
}

export function darkContrast(session, env) {
  describe("dark: with the browser's dark preference every text legible", () => {
    let browser, profile, page, where, places;
    // The labels and tabs measured, by their tests' names, each with its text.
    const labels = { "task line": lesson.task, "credit line": lesson.credit, "tab 1": "Демонстрация", "tab 2": lesson.copyTab,
                     "embossed I:": "I:", "embossed A:": "A:", "embossed Память:": "Память:", "embossed Экран:": "Экран:" };
    const pixels = async area => {
      const got = await page.evaluate(pixelsOf, area);
      assert.ok(got?.pixels.length, `no pixels read at ${JSON.stringify(area)}`);
      return got;
    };
    const read = async (area, embossed) => measure((await pixels(area)).pixels, embossed);
    before(async () => {
      if (session.name === "firefox") {
        profile = mkdtempSync(path.join(tmpdir(), "lesson-firefox-dark-"));
        browser = await browsers.firefox(profile, { dark: true });
      } else {
        browser = session.browser;
      }
      const prepare = session.name === "chromium"
        ? page => page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]) : undefined;
      ({ page } = await open(browser, env.site.url, { prepare }));
      await enableScreenReader(page);
      where = await layout(page);
      const found = await placesOf(page, Object.values(labels));
      places = Object.fromEntries(Object.keys(labels).map((name, k) => [name, found[k]]));
    });
    after(async () => {
      await page?.close();
      if (profile) {
        await browser?.close();
        rmSync(profile, { recursive: true, force: true });
      }
    });

    test("the window follows the preference: a dark face, a light code panel", async () => {
      const face = await read(places["task line"], false);
      const code = await read(where.lines[0], false);
      assert.ok(luminance(face.background) < 0.2, `the face ${hex(face.background)}`);
      assert.ok(luminance(code.background) > 0.8, `the code panel ${hex(code.background)}`);
    });

    const legible = (name, area, { embossed = false, minimum = 4.5, caption = false } = {}) =>
      test(`${name}: at least ${minimum.toFixed(2)}:1`, async t => {
        const shown = area();
        assert.ok(shown, "the text was not found");
        const got = await pixels(shown);
        const { background, text, ratio } = measure(caption ? captionOf(got) : got.pixels, embossed);
        const found = `${ratio.toFixed(2)}:1 (${text === null ? "nothing" : hex(text)} on ${hex(background)})`;
        t.diagnostic(found);
        assert.ok(ratio >= minimum, found);
      });

    describe("before a run", () => {
      lesson.program.forEach((line, k) => legible(`code line ${k + 1}`, () => where.lines[k]));
    });

    const steps = lesson.manualRun.slice(0, 3);
    describe(`after ${steps.map(step => step.press).join(", ")}`, () => {
      before(async () => {
        for (const step of steps) {
          await click(page, where.buttons[step.press]);
          await settle(page);
        }
      });
      legible("screen", () => inset(where.screen, 4));
      legible("cell i", () => inset(where.cells.i, 4));
      legible("cell a", () => inset(where.cells.a, 4));
      for (const name of ["task line", "credit line", "tab 1", "tab 2"])
        legible(name, () => name.startsWith("tab") ? inset(places[name], 4) : places[name]);
      const enabled = enabledIn(steps.at(-1).buttons);
      for (const caption of lesson.captions.filter(caption => enabled[caption]))
        legible(`button ${caption}`, () => where.buttons[caption] && inset(where.buttons[caption], 3), { caption: true });
      lesson.program.forEach((line, k) => legible(`code line ${k + 1}`, () => where.lines[k]));
      for (const name of Object.keys(labels).filter(name => name.startsWith("embossed")))
        legible(name, () => places[name], { embossed: true, minimum: 2.30 });
    });
  });
}
