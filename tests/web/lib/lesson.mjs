// The lesson's texts for the checks that are not C++: the words in
// lesson-texts (name=text), the rest of what the page shows in lesson.json.
import { readFileSync } from "node:fs";

const words = Object.fromEntries(readFileSync(new URL("../../lesson-texts", import.meta.url), "utf-8")
  .split("\n").filter(line => line && !line.startsWith("#")).map(line => [line.slice(0, line.indexOf("=")), line.slice(line.indexOf("=") + 1)]));
export const lesson = { ...JSON.parse(readFileSync(new URL("../../lesson.json", import.meta.url), "utf-8")),
                        title: words.title, closingLine: words.closing };

// What the learner should see after each step of a whole run, from the
// lesson's step machine: Start or Auto performs the loop's start, then each
// step one statement, and the step after the last pass ends the run.
export function expectedRun() {
  const loop = [6, 7, 8, 9, 10];
  const states = [{ lit: 6, blue: loop, i: "written", a: "normal", i_value: "1", a_value: lesson.noValue }];
  for (let pass = 1; pass <= 10; ++pass) {
    states.push({ lit: 8, blue: loop, i: "normal", a: "written", i_value: String(pass) });
    states.push({ lit: 9, blue: loop, i: "normal", a: "read", i_value: String(pass) });
    states.push({ lit: 6, blue: loop, i: "written", a: "normal", i_value: String(pass + 1) });
  }
  states.push({ lit: 0, blue: [], i: "normal", a: "normal", i_value: lesson.noValue, a_value: lesson.noValue });
  return states;
}

// The screen at the end of a run: ten numbers from 0 to 99 in three-place
// fields on its first line, and the closing line under them.
export function printedProblems(screen) {
  const lines = (screen ?? "").split("\n");
  const fields = lines[0].match(/.{3}/g) ?? [];
  const problems = [];
  if (!(lines[0].length === 30 && fields.every(f => /^ *\d+$/.test(f) && +f >= 0 && +f <= 99)))
    problems.push(`ten numbers from 0 to 99 in three-place fields on the screen's first line (${JSON.stringify(lines[0])})`);
  if (lines[1] !== lesson.closingLine)
    problems.push(`"${lesson.closingLine}" under them (${JSON.stringify(lines[1])})`);
  return problems;
}
