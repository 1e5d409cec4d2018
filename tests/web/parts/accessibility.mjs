// What a screen reader gets, as Chromium's accessibility tree has it: the
// buttons by name, the disabled ones and the focus, the cells' values, the
// screen's text, and each step's announcement in the live region.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";
import { lesson, manualRun } from "../lib/lesson.mjs";
import { click, enableScreenReader, layout, settle, sleep } from "../lib/page.mjs";

const property = (node, name) => node.properties?.find(p => p.name === name)?.value?.value;
const text = node => node.name?.value ?? "";

// The run's first step, which Start makes.
const started = manualRun([])[0];

export function accessibilityTree(session, env) {
  describe("accessibility: Chromium's accessibility tree", () => {
    let page, cdp, where, nodes;
    const read = async () => (await cdp.send("Accessibility.getFullAXTree")).nodes.filter(n => !n.ignored);
    before(async () => {
      ({ page } = await open(session.browser, env.site.url));
      await enableScreenReader(page);
      where = await layout(page);
      cdp = await page.createCDPSession();
      await click(page, where.buttons.Start);
      await settle(page);
      await sleep(300);
      nodes = await read();
    });
    after(async () => {
      await cdp?.detach();
      await page?.close();
    });
    test("the buttons by name", () => {
      const buttons = nodes.filter(n => n.role?.value === "button").map(text);
      assert.ok(lesson.captions.every(c => buttons.includes(c)), buttons.join(", "));
    });
    test("after Start the buttons are read as enabled and disabled as a run by hand has them", () => {
      const enabled = Object.fromEntries(nodes.filter(n => n.role?.value === "button" && lesson.captions.includes(text(n)))
        .map(n => [text(n), property(n, "disabled") !== true]));
      assert.deepEqual(enabled, started.enabled);
    });
    test("the focus on Next after Start", () => {
      const focused = nodes.filter(n => property(n, "focused") === true).map(text);
      assert.ok(focused.includes("Next"), `focused: ${JSON.stringify(focused)}`);
    });
    test("a polite live region", () => {
      const log = nodes.find(n => n.role?.value === "log");
      assert.ok(log && property(log, "live") === "polite");
    });
    test("Start's announcement in the live region", () => {
      const announced = nodes.filter(n => n.role?.value === "paragraph" || n.role?.value === "StaticText").map(text).join(" | ");
      assert.ok(announced.includes(started.says), `"${started.says}" in ${announced.slice(-200)}`);
    });
    // A cell is a generic element named by its text ("i"), its value its description.
    test(`the cells' values i = ${started.i[0]}, a = ${started.a[0]}`, () => {
      const values = nodes.filter(n => n.role?.value === "generic" && n.description?.value).map(n => n.description.value);
      assert.ok(values.includes(started.i[0]) && values.includes(started.a[0]), values.join(", "));
    });
    test("the screen's text after Stop", async t => {
      await click(page, where.buttons.Stop);
      await settle(page);
      await sleep(300);
      nodes = await read();
      const roles = {};
      for (const n of nodes)
        roles[n.role?.value] = (roles[n.role?.value] ?? 0) + 1;
      figure(t, `accessibility tree: ${Object.entries(roles).map(([r, k]) => `${r} ${k}`).join(", ")}`);
      assert.ok(nodes.find(n => n.role?.value === "textbox" && (n.description?.value ?? "").includes(lesson.closingLine)));
    });
  });
}
