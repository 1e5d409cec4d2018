// The web servers the check serves the lesson from, on 127.0.0.1: the site,
// gzipped as a web server sends it; a server of a site that can be swapped,
// stopped and started again on its port, or made to hand out the page alone;
// and another origin for the page's policy to keep out. Each server that
// serves the page sends the page's own Content-Security-Policy as a header
// too, as a server may be told to.
import { createServer } from "node:http";
import { createReadStream, existsSync, readFileSync, statSync } from "node:fs";
import { gzipSync } from "node:zlib";
import path from "node:path";

export const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                       ".png": "image/png", ".txt": "text/plain; charset=utf-8", ".webmanifest": "application/manifest+json" };
const typeOf = file => types[path.extname(file)] ?? "application/octet-stream";

// The policy of a page, from its meta element.
export function policyOf(html) {
  const found = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(html);
  return found ? found[1] : null;
}

const listen = server => new Promise(resolve => server.listen(0, "127.0.0.1", resolve));

// The site, and the desktop's pictures under /desktop/. Counts the bytes it
// sends, so that a page's load can be told its size.
export async function siteServer(siteDir, desktopDir) {
  const policy = policyOf(readFileSync(path.join(siteDir, "index.html"), "utf-8"));
  const policyHeader = type => type.startsWith("text/html") && policy ? { "Content-Security-Policy": policy } : {};
  const gzipped = new Map();
  let bytesSent = 0;
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let file;
    if (url.pathname.startsWith("/desktop/"))
      file = path.join(desktopDir, path.basename(url.pathname));
    else
      file = path.join(siteDir, url.pathname === "/" ? "index.html" : path.normalize(url.pathname));
    if (!file.startsWith(siteDir + path.sep) && !file.startsWith(desktopDir + path.sep) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = typeOf(file);
    if (/\bgzip\b/.test(request.headers["accept-encoding"] ?? "") && type !== "image/png") {
      if (!gzipped.has(file))
        gzipped.set(file, gzipSync(readFileSync(file), { level: 9 }));
      const body = gzipped.get(file);
      bytesSent += body.length;
      response.writeHead(200, { "Content-Type": type, "Content-Encoding": "gzip", "Content-Length": body.length,
                                "Cache-Control": "no-store", ...policyHeader(type) });
      response.end(body);
    } else {
      bytesSent += statSync(file).size;
      response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store", ...policyHeader(type) });
      createReadStream(file).pipe(response);
    }
  });
  // Compressed before the first request, as a server that serves static files
  // keeps them, so that the time to the first frame is the browser's.
  for (const name of ["index.html", "loop-lesson.js", "qtloader.js", "loop-lesson.wasm"])
    gzipped.set(path.join(siteDir, name), gzipSync(readFileSync(path.join(siteDir, name)), { level: 9 }));
  await listen(server);
  return { url: `http://127.0.0.1:${server.address().port}/`, policy, bytesSent: () => bytesSent, close: () => server.close() };
}

// A site to be swapped for another on the same port, stopped and started
// again; with onlyThePage it hands out the page and drops every other
// request, as a network lost in the middle of a first visit does; with
// wasmType it sends the program as that type, as a server that does not know
// the program's type does.
export function trialServer() {
  let root = null, pageOnly = false, programType = null, port = 0;
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const name = url.pathname === "/" ? "index.html" : path.normalize(url.pathname).slice(1);
    if (pageOnly && name !== "index.html") {
      request.socket.destroy();
      return;
    }
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = programType && file.endsWith(".wasm") ? programType : typeOf(file);
    const policy = type.startsWith("text/html") ? { "Content-Security-Policy": policyOf(readFileSync(file, "utf-8")) } : {};
    response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-cache", ...policy });
    response.end(readFileSync(file));
  });
  return {
    async serve(site, { onlyThePage = false, wasmType = null } = {}) {
      root = site;
      pageOnly = onlyThePage;
      programType = wasmType;
      if (!server.listening)
        await new Promise(resolve => server.listen(port, "127.0.0.1", resolve));
      port = server.address().port;
      return `http://127.0.0.1:${port}/`;
    },
    async stop() {
      server.closeAllConnections();
      await new Promise(resolve => server.close(resolve));
    },
  };
}

// Another origin to reach for: a script and a resource that it serves to
// anyone who asks.
export async function elsewhere() {
  const server = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/javascript", "Access-Control-Allow-Origin": "*" });
    response.end("window.lessonElsewhereRan = true;");
  });
  await listen(server);
  return { url: `http://localhost:${server.address().port}/`, close: () => server.close() };
}
