// Reading the lesson's page as the learner and a screen reader meet it: the
// window's pixels from the canvases Qt draws it in, where its parts are from
// the elements Qt mirrors its accessibility tree in, what the cells and the
// screen hold, the page's focus and its live region; and the learner's clicks
// and keys.
import assert from "node:assert/strict";
import { lesson } from "./lesson.mjs";

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Put into the page before it loads: the window's pixels, from the canvases
// Qt draws it in.
export function pagePixels() {
  // Qt builds the window inside the shadow tree of the page's container.
  window.lessonElements = () => {
    const deep = root => [...root.querySelectorAll("*")].flatMap(e => e.shadowRoot ? [e, ...deep(e.shadowRoot)] : [e]);
    const lesson = document.getElementById("lesson");
    return lesson ? deep(lesson) : [];
  };
  // Each canvas is read once a call, over the smallest rectangle that holds
  // the points asked for.
  window.lessonPixels = (points) => {
    const canvases = window.lessonElements().filter(e => e.tagName === "CANVAS" && e.width > 0 && e.height > 0)
      .map(canvas => ({ canvas, box: canvas.getBoundingClientRect() }));
    const at = points.map(([x, y]) => {
      const c = canvases.find(c => x >= c.box.left && y >= c.box.top && x < c.box.right && y < c.box.bottom);
      return c ? { c, px: Math.floor((x - c.box.left) * c.canvas.width / c.box.width),
                   py: Math.floor((y - c.box.top) * c.canvas.height / c.box.height) } : null;
    });
    for (const c of canvases) {
      const mine = at.filter(p => p && p.c === c);
      if (!mine.length)
        continue;
      const g = c.canvas.getContext("2d");
      if (!g)
        continue;
      c.x = Math.min(...mine.map(p => p.px)); c.y = Math.min(...mine.map(p => p.py));
      c.w = Math.max(...mine.map(p => p.px)) - c.x + 1; c.h = Math.max(...mine.map(p => p.py)) - c.y + 1;
      c.data = g.getImageData(c.x, c.y, c.w, c.h).data;
    }
    return at.map(p => {
      if (!p || !p.c.data)
        return null;
      const k = 4 * ((p.py - p.c.y) * p.c.w + (p.px - p.c.x));
      return [p.c.data[k], p.c.data[k + 1], p.c.data[k + 2]];
    });
  };
}

// Put into the page before it loads: the focused element, inside the shadow
// trees too, with what a screen reader reads of it; and every line the live
// region is given, though it keeps only its last few.
export function focusHelpers() {
  window.lessonFocused = () => {
    let e = document.activeElement;
    while (e?.shadowRoot?.activeElement)
      e = e.shadowRoot.activeElement;
    if (!e || e === document.body)
      return null;
    return { tag: e.tagName, id: e.id, name: (e.getAttribute("aria-label") || e.textContent || e.title).trim(),
             readOnly: e.readOnly === true,
             disabled: e.getAttribute("aria-disabled") === "true" || e.disabled === true,
             inWindow: e.getRootNode() !== document };
  };
  window.lessonSaid = [];
  new MutationObserver(records => {
    for (const record of records)
      for (const node of record.addedNodes)
        if (node.parentElement?.id === "lesson-announcements")
          window.lessonSaid.push(node.textContent);
  }).observe(document, { childList: true, subtree: true });
}

// The time of the window's first frame, from the page's start: the first
// time the window's corner is drawn.
export async function firstFrame(page) {
  return page.waitForFunction(() => {
    const lesson = document.getElementById("lesson");
    if (!lesson || lesson.style.display !== "block" || typeof window.lessonPixels !== "function")
      return false;
    const box = lesson.getBoundingClientRect();
    const [centre] = window.lessonPixels([[box.left + 20, box.top + 20]]);
    return centre && centre.some(v => v > 0) ? performance.now() : false;
  }, { polling: "raf", timeout: 30000 }).then(handle => handle.jsonValue());
}

export async function reload(page) {
  await page.reload({ waitUntil: "load" });
  await firstFrame(page);
}

// The page's screen-reader button pressed, which has Qt mirror the window's
// accessibility tree in the page.
export async function enableScreenReader(page) {
  const name = await page.evaluate(() => {
    const button = document.getElementById("lesson-screen-reader");
    if (!button)
      return null;
    const text = button.textContent;
    button.click();
    return text;
  });
  assert.equal(name, lesson.screenReaderButton, "the screen-reader button's name");
  await page.waitForFunction(() => window.lessonElements().filter(e => e.tagName === "BUTTON").length >= 5, { timeout: 10000 });
}

// Where the window's parts are, from the mirrored elements.
export async function layout(page) {
  return page.evaluate((captions, program) => {
    // Qt sets each mirrored element's place and size in its style; a text
    // area's box adds its own padding to that. The page may show the window
    // scaled down.
    const lesson = document.getElementById("lesson");
    const scale = lesson.getBoundingClientRect().width / lesson.offsetWidth;
    const rect = e => { const b = e.getBoundingClientRect();
                        return { x: b.left, y: b.top, w: parseFloat(e.style.width) * scale || b.width,
                                 h: parseFloat(e.style.height) * scale || b.height }; };
    const all = window.lessonElements();
    const named = text => all.filter(e => e.innerHTML === text && e.tagName !== "CANVAS");
    const buttons = {};
    for (const caption of captions) {
      const found = all.find(e => e.tagName === "BUTTON" && e.innerHTML === caption);
      buttons[caption] = found ? rect(found) : null;
    }
    // The code lines: the mirrored labels whose text is a line of the program,
    // in order down the page (a line's text may also be elsewhere, as the copy tab).
    const lines = program.map(text => {
      const found = named(text).map(rect).filter(r => r.w > 0 && r.h > 0).sort((a, b) => a.x - b.x);
      return found[0] ?? null;
    });
    const cell = name => {
      const found = all.find(e => e.tagName === "DIV" && e.innerHTML === name && e.getAttribute("aria-description") !== null);
      return found ? rect(found) : null;
    };
    const screen = all.find(e => e.tagName === "INPUT");
    return { buttons, lines, cells: { i: cell("i"), a: cell("a") }, screen: screen ? rect(screen) : null };
  }, lesson.captions, lesson.program);
}

// Where the mirrored elements with these texts are (a label, a tab, a
// button), each the first that has a size, as layout() reads a place; null
// for a text not found.
export async function placesOf(page, texts) {
  return page.evaluate(texts => {
    const lesson = document.getElementById("lesson");
    const scale = lesson.getBoundingClientRect().width / lesson.offsetWidth;
    const all = window.lessonElements().filter(e => e.tagName !== "CANVAS" && parseFloat(e.style.width) > 0 && parseFloat(e.style.height) > 0);
    return texts.map(text => {
      const e = all.find(e => e.innerHTML === text);
      if (!e)
        return null;
      const b = e.getBoundingClientRect();
      return { x: b.left, y: b.top, w: parseFloat(e.style.width) * scale, h: parseFloat(e.style.height) * scale };
    });
  }, texts);
}

// Runs in the page: the device pixels of the window's canvas over an area
// of the page (x, y, w, h), row by row, each 0xRRGGBB; null where no canvas
// holds the whole area.
export function pixelsOf(area) {
  const canvas = window.lessonElements().find(e => {
    if (e.tagName !== "CANVAS" || !e.width)
      return false;
    const b = e.getBoundingClientRect();
    return area.x >= b.left && area.y >= b.top && area.x + area.w <= b.right && area.y + area.h <= b.bottom;
  });
  if (!canvas)
    return null;
  const b = canvas.getBoundingClientRect();
  const ratio = canvas.width / b.width;
  const x = Math.round((area.x - b.left) * ratio), y = Math.round((area.y - b.top) * ratio);
  const w = Math.round(area.w * ratio), h = Math.round(area.h * ratio);
  const data = canvas.getContext("2d").getImageData(x, y, w, h).data;
  const pixels = [];
  for (let k = 0; k < data.length; k += 4)
    pixels.push((data[k] << 16) | (data[k + 1] << 8) | data[k + 2]);
  return { w, h, pixels };
}

// What the cells hold and what the screen shows, as the mirror tells a
// screen reader.
export async function texts(page) {
  return page.evaluate(() => {
    const all = window.lessonElements();
    const cell = name => all.find(e => e.tagName === "DIV" && e.innerHTML === name)?.getAttribute("aria-description");
    const screen = all.find(e => e.tagName === "INPUT")?.getAttribute("aria-description");
    return { i: cell("i"), a: cell("a"), screen };
  });
}

export const same = (a, b, tolerance = 8) => a && b && a.every((v, k) => Math.abs(v - b[k]) <= tolerance);
const colours = { yellow: [255, 255, 0], white: [255, 255, 255], blue: [0, 0, 255], read: lesson.readColor };

// What the learner sees: the lit line, the blue lines, and each cell's mark.
export async function seen(page, where) {
  const points = [];
  for (const line of where.lines)
    points.push([line.x + line.w - 3, line.y + line.h / 2]);           // the line's background, past its text
  const ink = [];
  for (const line of where.lines) {                                     // the line's text: its darkest non-white pixel
    const row = [];
    for (let x = line.x + 2; x < line.x + Math.min(line.w, 240); x += 1)
      for (const dy of [-3, 0, 3])
        row.push([x, line.y + line.h / 2 + dy]);
    ink.push(row);
  }
  const cellPoints = ["i", "a"].map(n => [where.cells[n].x + 4, where.cells[n].y + 4]);
  const result = await page.evaluate((points, ink, cellPoints) => ({
    backgrounds: window.lessonPixels(points),
    ink: ink.map(row => window.lessonPixels(row)),
    cells: window.lessonPixels(cellPoints),
  }), points, ink, cellPoints);
  const lit = result.backgrounds.map((c, k) => same(c, colours.yellow) ? k + 1 : 0).filter(Boolean);
  const blue = result.ink.map((row, k) => row.some(c => c && c[2] > 180 && c[0] < 90 && c[1] < 90) ? k + 1 : 0).filter(Boolean);
  const mark = c => same(c, colours.yellow) ? "written" : same(c, colours.read) ? "read" : "normal";
  return { lit: lit.length ? lit : [0], blue, cells: { i: mark(result.cells[0]), a: mark(result.cells[1]) } };
}

// Which of the window's buttons are enabled, as the mirror reads them.
export async function enabledButtons(page) {
  return page.evaluate(captions => Object.fromEntries(captions.map(caption => {
    const e = window.lessonElements().find(e => e.tagName === "BUTTON" && e.innerHTML === caption);
    return [caption, e ? e.getAttribute("aria-disabled") !== "true" : null];
  })), lesson.captions);
}

// What a step of a run shows, in the terms of lesson.json's steps: the lit
// line (0 for none), the blue lines, each cell as [value, mark], the screen's
// text and which buttons are enabled.
export async function shown(page, where) {
  const now = await seen(page, where), text = await texts(page);
  return { line: now.lit, blue: now.blue, i: [text.i, now.cells.i], a: [text.a, now.cells.a], screen: text.screen,
           enabled: await enabledButtons(page) };
}

// The lit line watched frame by frame in the page: window.lessonSteps holds
// each change, with its time.
export async function watchLit(page, where) {
  const points = where.lines.map(line => [line.x + line.w - 3, line.y + line.h / 2]);
  await page.evaluate(points => {
    cancelAnimationFrame(window.lessonSampler);
    window.lessonSteps = [];
    let last = -1;
    const sample = () => {
      const lit = window.lessonPixels(points).findIndex(c => c && c[0] > 245 && c[1] > 245 && c[2] < 10) + 1;
      if (lit !== last) { window.lessonSteps.push([performance.now(), lit]); last = lit; }
      window.lessonSampler = requestAnimationFrame(sample);
    };
    sample();
  }, points);
}

// Every key the page is given, with whether its default action was
// cancelled and when: window.lessonKeys.
export async function watchKeys(page) {
  await page.evaluate(() => {
    window.lessonKeys = [];
    // Qt takes the key on its window and lets it go no further: seen on the
    // way down, and whether its default action was cancelled read once the
    // event has been handled.
    window.addEventListener("keydown", e => setTimeout(() => window.lessonKeys.push([e.key, e.defaultPrevented, e.timeStamp])), true);
  });
}

export async function click(page, box) {
  await page.mouse.click(box.x + box.w / 2, box.y + box.h / 2);
}

// Keys as the learner presses them ("F7", "Ctrl+F2", "Space").
export async function press(page, key) {
  const parts = key.split("+");
  for (const modifier of parts.slice(0, -1))
    await page.keyboard.down(modifier === "Ctrl" ? "Control" : modifier);
  await page.keyboard.press(parts.at(-1) === "Space" ? " " : parts.at(-1));
  for (const modifier of parts.slice(0, -1).reverse())
    await page.keyboard.up(modifier === "Ctrl" ? "Control" : modifier);
}

export async function settle(page) {
  // Two animation frames: Qt paints on the next one after an event.
  await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
}

export const windowBox = page => page.evaluate(() => {
  const b = document.getElementById("lesson").getBoundingClientRect();
  return { x: b.left, y: b.top, w: b.width, h: b.height };
});
