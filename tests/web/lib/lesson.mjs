// What the learner sees and hears in the lesson, from tests/lesson.json: its
// texts, its captions, the buttons' states, the spoken words and the run by
// hand step by step, with its placeholders filled from the numbers a run drew.
import { readFileSync } from "node:fs";

export const lesson = JSON.parse(readFileSync(new URL("../../lesson.json", import.meta.url), "utf-8"));

// Which buttons a state of lesson.buttons leaves enabled, by caption.
export const enabledIn = state => Object.fromEntries(lesson.captions.map((caption, k) => [caption, lesson.buttons[state][k] === "1"]));

const isNumber = text => /^\d{1,2}$/.test(text ?? "");
const fill = (text, { a, printed }) =>
  text.replaceAll("{a}", a).replaceAll("{printed}", printed.join(" ")).replaceAll("{closingLine}", lesson.closingLine);

// The screen as write(a:3) leaves it: the numbers printed, each in three
// places, and the closing line under them once the run has ended.
export const screenOf = (printed, ended) => printed.map(n => n.padStart(3)).join("") + (ended ? "\n" + lesson.closingLine : "");

// A number from the screen's first line, in the order printed.
export const printedOn = screen => ((screen ?? "").split("\n")[0].match(/.{3}/g) ?? []).map(f => f.trim());

// The run by hand with what each step shows and says, given the numbers the
// run drew, in order ({a} is the one drawn last, {printed} those printed so
// far). A number that is not one from 0 to 99 stands as what it should be,
// so that no step that shows it can match.
export function manualRun(drawn) {
  const numbers = drawn.map(n => isNumber(n) ? n : "a number from 0 to 99");
  let written = 0;
  return lesson.manualRun.map(step => {
    if (step.a[1] === "written")
      ++written;
    const values = { a: numbers[written - 1] ?? "a number from 0 to 99", printed: numbers.slice(0, step.printed) };
    return { ...step, i: [fill(step.i[0], values), step.i[1]], a: [fill(step.a[0], values), step.a[1]],
             says: fill(step.says, values), screen: screenOf(values.printed, step.ended), enabled: enabledIn(step.buttons) };
  });
}

// Whether a step of the run by hand draws a number: the number a shows then
// is the one drawn.
export const draws = k => lesson.manualRun[k].a[1] === "written";

// The screen at the end of a whole run, by hand or automatic, given the
// numbers it printed; and the screen it should show then.
export const screenAtTheEnd = screen => [screen, manualRun(printedOn(screen)).at(-1).screen];

// What the screen reader is told in an automatic run that prints the numbers.
export const spokenInAutomaticRun = numbers => [
  ...numbers.map(a => fill(lesson.spoken.printedInAutomaticRun, { a, printed: [] })),
  fill(lesson.spoken.endOfAutomaticRun, { a: "", printed: numbers }),
];

const escaped = text => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
// A spoken text with its placeholders standing for any number, any numbers
// printed and the closing line, as a pattern of the whole line.
export function spokenPattern(text) {
  const parts = text.split(/(\{a\}|\{printed\}|\{closingLine\})/).map(part =>
    part === "{a}" ? "\\d{1,2}" : part === "{printed}" ? "(?:\\d{1,2}(?: \\d{1,2})*)?" : part === "{closingLine}" ? escaped(lesson.closingLine) : escaped(part));
  return new RegExp(`^${parts.join("")}$`);
}
