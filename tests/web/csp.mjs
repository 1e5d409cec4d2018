// The page's Content-Security-Policy: the lesson reads nothing but its own
// site and makes no code from strings, while everything it does still works
// under the policy. Every page the check opens reports each violation, and a
// few probes show the policy in force: an inline script of no listed hash, a
// script and a connection to another origin, eval and new Function.
import { createServer } from "node:http";

// The policy of a page, from its meta element, for the server to send as a
// header as well.
export function policyOf(html) {
  const found = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(html);
  return found ? found[1] : null;
}

// Pages report violations to the console, where check.mjs fails on them;
// the probes' own violations are not reported.
export async function watchPolicy(page, fail) {
  await page.evaluateOnNewDocument(() => {
    addEventListener("securitypolicyviolation", e => {
      if (!window.lessonProbing)
        console.error(`lesson policy violation: ${e.violatedDirective} blocked ${e.blockedURI} (${e.sourceFile}:${e.lineNumber})`);
    });
  });
  page.on("console", message => {
    if (message.text().startsWith("lesson policy violation"))
      fail(message.text());
  });
}

// Another origin to reach for: a script and a resource that it serves to
// anyone who asks.
export async function elsewhere() {
  const server = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/javascript", "Access-Control-Allow-Origin": "*" });
    response.end("window.lessonElsewhereRan = true;");
  });
  await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://localhost:${server.address().port}/`, close: () => server.close() };
}

// While a probe runs, what the browser says of what it blocked is not news.
let probing = false;
export const probingPolicy = () => probing;

export async function probePolicy(page, otherOrigin, check) {
  probing = true;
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
  }, otherOrigin).finally(() => { probing = false; });
  const blocked = ["inline", "remote", "evalRan", "functionRan", "connected"].filter(k => !got[k]);
  check(blocked.length === 5 && ["connect-src", "script-src"].every(d => got.violations.some(v => v.startsWith(d))),
        `the page's policy blocks an inline script of no listed hash, a script and a connection elsewhere, eval and new Function (${JSON.stringify(got)})`);
}
