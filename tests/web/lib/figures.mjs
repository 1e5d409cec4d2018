// The figures the check prints (bytes sent, first frames, memory, times): each
// printed under the test or part that took it and listed again at the end, never held
// to a limit. A time taken while the machine was busy with other work (the
// 1-minute load average above 0.5 per core as it is printed) is marked LOADED.
import { cpus, loadavg } from "node:os";

const figures = [];

export function figure(t, text) {
  const timed = /\d m?s\b/.test(text);
  const marked = timed && loadavg()[0] > 0.5 * cpus().length ? `${text} LOADED` : text;
  // Named by the browser and the part: "chromium auto".
  const [browser, part] = t.fullName.split(" > ");
  figures.push(`${browser}${part ? " " + part.split(":")[0] : ""}: ${marked}`);
  // A hook's context has no diagnostics of its own.
  if (t.diagnostic)
    t.diagnostic(marked);
  else
    console.log(`${t.fullName}: ${marked}`);
}

export function printFigures() {
  console.log("\nweb-check figures:\n" + figures.map(f => "  " + f).join("\n"));
}
