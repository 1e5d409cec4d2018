// How soon the window is drawn when the page is opened again: in a browser
// already running, on a second visit, and on a slow machine. Printed, not held
// to a limit. Each page is opened in a new tab of a window already open, as a
// class opens the teacher's link.
import { test } from "node:test";
import { open, privateWindow } from "../lib/browsers.mjs";
import { figure } from "../lib/figures.mjs";

const median = times => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
const listed = times => [...times].sort((a, b) => a - b).join(", ");

// Each time in a new private context, with nothing of the page cached and its
// own renderer, so that only the browser's start is left out.
export function firstFrameAgain(session, env) {
  test("again: the first frame in a browser already running", async t => {
    const times = [];
    for (let k = 0; k < 5; ++k) {
      const context = await privateWindow(session.browser);
      try {
        times.push(Math.round((await open(context, env.site.url)).frameAt));
      } finally {
        await context.close();
      }
    }
    figure(t, `first frame in a browser already running, 5 times in a new private context: median ${median(times)} ms (${listed(times)})`);
  });
}

// The page opened again in the context that opened it once, where its service
// worker keeps the site and the browser may keep what it compiled.
export function secondVisit(session, env) {
  test("second visit: the first frame with the site kept", async t => {
    const context = await privateWindow(session.browser);
    try {
      const first = await open(context, env.site.url);
      await first.page.waitForFunction(async () => !!navigator.serviceWorker?.controller
                                                   && (await caches.keys()).some(k => k.startsWith("loop-lesson-")),
                                       { polling: 200, timeout: 60000 });
      await first.page.close();
      const times = [];
      for (let k = 0; k < 5; ++k) {
        const visit = await open(context, env.site.url);
        times.push(Math.round(visit.frameAt));
        await visit.page.close();
      }
      figure(t, `first frame on a second visit, 5 times in a new tab: median ${median(times)} ms (${listed(times)})`);
    } finally {
      await context.close();
    }
  });
}

// A low-end Chromebook or tablet has a fraction of this machine's CPU: the
// page opened in a new private context with Chromium's CPU slowed down four
// times, from before the page starts.
export function slowMachine(session, env) {
  test("slow: the first frame with the CPU slowed down 4 times", async t => {
    const context = await privateWindow(session.browser);
    try {
      const { frameAt, marks } = await open(context, env.site.url, { prepare: async page => {
        const cdp = await page.createCDPSession();
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      } });
      figure(t, `first frame with the CPU slowed down 4 times: ${Math.round(frameAt)} ms (compiled at ${marks["lesson-compiled"]} ms, started at ${marks["lesson-started"]} ms)`);
    } finally {
      await context.close();
    }
  });
}
