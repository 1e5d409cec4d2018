// The page in WebKit, the engine of Safari, through WebKitGTK's WebDriver
// (WebKitWebDriver driving MiniBrowser on an X server of its own). WebDriver
// drives a page by scripts, pointer and keys; this module gives it the few
// calls of a puppeteer page that the checks use, so that the checks run as
// they are in Chromium and Firefox.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer } from "node:net";

const miniBrowsers = ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser",
                      "/usr/libexec/webkit2gtk-4.1/MiniBrowser"];
export const miniBrowser = () => process.env.MINIBROWSER ?? miniBrowsers.find(existsSync) ?? null;

// WebDriver's codes for the keys the lesson takes.
const keys = { F2: "\uE032", F7: "\uE037", F8: "\uE038", F9: "\uE039", Pause: "\uE00B", Tab: "\uE004", Shift: "\uE008",
               Control: "\uE009", " ": " " };

const freePort = () => new Promise(resolve => {
  const probe = createServer().listen(0, "127.0.0.1", () => { const { port } = probe.address(); probe.close(() => resolve(port)); });
});

async function xServer() {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                  { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let got = "";
    x.stdio[3].on("data", chunk => { got += chunk; if (got.includes("\n")) resolve(":" + got.trim()); });
    x.on("exit", code => reject(new Error(`Xvfb stopped (${code})`)));
  });
  return { display, stop: () => x.kill() };
}

export async function launchWebKit() {
  if (!miniBrowser())
    throw new Error("no MiniBrowser of WebKitGTK (webkit2gtk-driver and libwebkit2gtk-4.1-0)");
  const x = await xServer();
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore", env: { ...process.env, DISPLAY: x.display } });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, { method, headers: { "Content-Type": "application/json" },
                                                body: body === undefined ? undefined : JSON.stringify(body) });
    const answer = await response.json();
    if (answer.value?.error)
      throw new Error(`WebDriver ${path}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  };
  for (let tries = 0; ; ++tries) {
    try {
      await call("GET", "/status");
      break;
    } catch (e) {
      if (tries > 50)
        throw e;
      await new Promise(resolve => setTimeout(resolve, 100));
    }
  }
  const session = await call("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary: miniBrowser(), args: ["--automation"] } } } });
  const s = `/session/${session.sessionId}`;
  const version = `${session.capabilities.browserName} ${session.capabilities.browserVersion}`;
  await call("POST", `${s}/window/rect`, { x: 0, y: 0, width: 1280, height: 800 });
  await call("POST", `${s}/timeouts`, { script: 60000 });

  const evaluate = async (fn, ...args) => {
    const answer = await call("POST", `${s}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))
                 .then(value => done({ value: value === undefined ? null : value }), error => done({ error: String(error && error.stack || error) }));`,
      args });
    if (answer.error)
      throw new Error(answer.error);
    return answer.value;
  };
  // The input state stays between calls, so that a key held down (Shift,
  // Control) is still down for the next key.
  const actions = list => call("POST", `${s}/actions`, { actions: list });
  const key = name => keys[name] ?? name;
  // WebDriver runs no script before a page's own: the scripts a page is to
  // have are run once it has loaded.
  const onNewDocument = [];
  const loaded = async () => {
    for (const [fn, args] of onNewDocument)
      await evaluate(fn, ...args);
  };
  const page = {
    evaluate,
    on() {},
    async setViewport() {},
    async evaluateOnNewDocument(fn, ...args) { onNewDocument.push([fn, args]); },
    async goto(url) { await call("POST", `${s}/url`, { url }); await loaded(); },
    async reload() { await call("POST", `${s}/refresh`, {}); await loaded(); },
    async close() { onNewDocument.length = 0; await call("POST", `${s}/url`, { url: "about:blank" }); },
    async waitForFunction(fn, options = {}, ...args) {
      const until = Date.now() + (options.timeout ?? 30000);
      for (;;) {
        const value = await evaluate(fn, ...args);
        if (value)
          return { jsonValue: async () => value };
        if (Date.now() > until)
          throw new Error(`waiting for ${String(fn).slice(0, 80)}: timed out`);
        await new Promise(resolve => setTimeout(resolve, 20));
      }
    },
    mouse: {
      click: (x, y) => actions([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
        { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
        { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }]),
    },
    keyboard: {
      down: name => actions([{ type: "key", id: "keys", actions: [{ type: "keyDown", value: key(name) }] }]),
      up: name => actions([{ type: "key", id: "keys", actions: [{ type: "keyUp", value: key(name) }] }]),
      press: name => actions([{ type: "key", id: "keys", actions: [{ type: "keyDown", value: key(name) }, { type: "keyUp", value: key(name) }] }]),
    },
  };
  return {
    async newPage() { return page; },
    async version() { return version; },
    async close() {
      await call("DELETE", s).catch(() => {});
      driver.kill();
      x.stop();
    },
  };
}

// What the check runs in WebKit: all that WebDriver can drive. It cannot run
// a script before the page's own (the clock held, a browser without
// WebAssembly), make private contexts or emulate a device, crop a picture
// or read the clipboard.
export const webkitDrives = ["policy", "clicks", "keys", "auto", "button"];
