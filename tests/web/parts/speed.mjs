// How soon the window is drawn when the page is opened again: in a browser
// already running, and on a slow machine. Printed, not held to a limit.
import { test } from "node:test";
import { open } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";

// The page opened in a browser that is already running, as a class opens the
// teacher's link: each time in a new private context, with nothing of the page
// cached and its own renderer, so that only the browser's start is left out.
export function firstFrameAgain(session, env) {
  test("again: the first frame in a browser already running", async t => {
    const times = [];
    for (let k = 0; k < 5; ++k) {
      const privateContext = await session.browser.createBrowserContext();
      const { frameAt } = await open(privateContext, env.site.url);
      times.push(Math.round(frameAt));
      await privateContext.close();
    }
    times.sort((a, b) => a - b);
    figure(t, `first frame in a browser already running, 5 times in a new private context: median ${times[2]} ms (${times.join(", ")})`);
  });
}

// A low-end Chromebook or tablet has a fraction of this machine's CPU: the
// page opened in a new private context with Chromium's CPU slowed down four
// times, from before the page starts.
export function slowMachine(session, env) {
  test("slow: the first frame with the CPU slowed down 4 times", async t => {
    const privateContext = await session.browser.createBrowserContext();
    try {
      const { frameAt, marks } = await open(privateContext, env.site.url, { prepare: async page => {
        const cdp = await page.createCDPSession();
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      } });
      figure(t, `first frame with the CPU slowed down 4 times: ${Math.round(frameAt)} ms (compiled at ${marks["lesson-compiled"]} ms, started at ${marks["lesson-started"]} ms)`);
    } finally {
      await privateContext.close();
    }
  });
}
