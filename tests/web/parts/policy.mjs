// The page's Content-Security-Policy: the lesson reads nothing but its own
// site and makes no code from strings, while everything it does still works
// under the policy. Every page the check opens reports each violation (see
// open() in lib/browsers.mjs), and a few probes show the policy in force: an
// inline script of no listed hash, a script and a connection to another
// origin, eval and new Function.
import { test } from "node:test";
import assert from "node:assert/strict";
import { open, probingPolicy } from "../lib/browsers.mjs";

export async function probePolicy(page, otherOrigin) {
  probingPolicy(true);
  const got = await page.evaluate(async other => {
    window.lessonProbing = true;
    const violations = [];
    const note = e => violations.push(e.violatedDirective.split(" ")[0]);
    addEventListener("securitypolicyviolation", note);
    const inline = document.createElement("script");
    inline.textContent = "window.lessonInlineRan = true;";
    document.head.append(inline);
    const remote = await new Promise(resolve => {
      const script = document.createElement("script");
      script.src = other + "probe.js";
      script.onload = () => resolve(true);
      script.onerror = () => resolve(false);
      document.head.append(script);
    });
    const ran = make => { try { return make() === 2; } catch { return false; } };
    const evalRan = ran(() => (0, eval)("1 + 1"));
    const functionRan = ran(() => new Function("return 1 + 1")());
    const connected = await fetch(other + "probe", { mode: "no-cors" }).then(() => true, () => false);
    await new Promise(resolve => setTimeout(resolve, 300));
    removeEventListener("securitypolicyviolation", note);
    window.lessonProbing = false;
    return { inline: !!window.lessonInlineRan, remote: remote || !!window.lessonElsewhereRan, evalRan, functionRan,
             connected, violations: [...new Set(violations)].sort() };
  }, otherOrigin).finally(() => probingPolicy(false));
  const blocked = ["inline", "remote", "evalRan", "functionRan", "connected"].filter(k => !got[k]);
  assert.ok(blocked.length === 5 && ["connect-src", "script-src"].every(d => got.violations.some(v => v.startsWith(d))),
            JSON.stringify(got));
}

export const blocks = "the page's policy blocks an inline script of no listed hash, a script and a connection elsewhere, eval and new Function";

export function policy(session, env) {
  test(`policy: ${blocks}`, async () => {
    const { page } = await open(session.browser, env.site.url);
    try {
      await probePolicy(page, env.otherOrigin.url);
    } finally {
      await page.close();
    }
  });
}
