// What the live region hands a screen reader at every step of a run, by hand
// and automatic, with the same number drawn twice in a row. The program seeds
// its random numbers from the clock as it starts, so the page is opened with
// the clock held still until the program has started: one clock gives one
// run's numbers, and runs by hand at successive clocks find one that draws a
// number twice in a row. An automatic run says only the numbers it prints, so
// there two announcements in a row have the same words, and the second must
// still be a new text for a screen reader to read it.
const unspoken = /\u200B/g;

// Held in the page until the program has started: the clock in ?clock=.
function holdClock() {
  const held = /[?&]clock=(\d+)/.exec(location.search);
  if (!held)
    return;
  const real = Date.now;
  Date.now = () => Number(held[1]);
  addEventListener("lessonstarted", () => { Date.now = real; }, { once: true });
}

async function watchRegion(page) {
  await page.evaluate(() => {
    window.lessonHeard = [];
    const region = document.getElementById("lesson-announcements");
    new MutationObserver(records => {
      for (const record of records)
        for (const node of record.addedNodes)
          window.lessonHeard.push(node.textContent);
    }).observe(region, { childList: true });
  });
}

const heard = page => page.evaluate(() => window.lessonHeard);

function spokenLine(lesson, line) {
  const statement = lesson.program[line - 1].trim().replace(/;$/, "");
  return `Строка ${line}: ${statement}`;
}

// Each step's announcement in a run by hand, from the lesson's step machine.
function byHand(lesson, numbers) {
  const words = [`i = 1. ${spokenLine(lesson, 6)}`];
  numbers.forEach((n, k) => words.push(`a = ${n}. ${spokenLine(lesson, 8)}`,
                                       `Экран: ${n}. прочитано a = ${n}. ${spokenLine(lesson, 9)}`,
                                       `i = ${k + 2}. ${spokenLine(lesson, 6)}`));
  words.push(`${lesson.closingLine} Экран: ${numbers.join(" ")}`);
  return words;
}

function printed(screen) {
  return ((screen ?? "").split("\n")[0].match(/.{3}/g) ?? []).map(f => f.trim());
}

// Every line the region gained is a text of its own: a screen reader reads an
// addition that repeats the one before it as nothing new.
function allNew(lines) {
  return lines.every((line, k) => k === 0 || line !== lines[k - 1]);
}

async function openAt(browser, t, clock) {
  const { page } = await t.open(browser, `${t.siteUrl}?clock=${clock}`, undefined, page => page.evaluateOnNewDocument(holdClock));
  await t.enableScreenReader(page);
  await watchRegion(page);
  return page;
}

// A run by hand, key by key: one announcement a step, the step's own.
async function runByHand(t, page) {
  const perStep = [];
  for (let step = 0; step < 32; ++step) {
    const before = (await heard(page)).length;
    await t.press(page, step === 0 ? "F7" : "F8");
    await page.waitForFunction(n => window.lessonHeard.length > n, { timeout: 3000 }, before).catch(() => {});
    await t.settle(page);
    perStep.push((await heard(page)).slice(before));
  }
  const numbers = printed((await t.texts(page)).screen);
  const want = byHand(t.lesson, numbers);
  const wrong = perStep.map((got, step) => ({ step, got, want: want[step] }))
    .filter(({ got, want }) => got.length !== 1 || got[0].replace(unspoken, "") !== want);
  t.check(numbers.length === 10 && wrong.length === 0,
          `a run by hand: one announcement a step, the step's own (${JSON.stringify(wrong.slice(0, 3))})`);
  return numbers;
}

const twiceInARow = numbers => numbers.some((n, k) => k > 0 && n === numbers[k - 1]);

export async function liveRegion(browser, t) {
  const context = await browser.createBrowserContext();
  try {
    let clock = 1767225600000, numbers = [];
    for (let tries = 0; tries < 60; ++tries, ++clock) {
      const page = await openAt(context, t, clock);
      numbers = await runByHand(t, page);
      await page.close();
      if (twiceInARow(numbers))
        break;
    }
    if (!t.check(twiceInARow(numbers), `a clock found at which the program draws a number twice in a row (the last: ${numbers.join(" ")})`))
      return;
    t.say(`live region: at the clock ${clock} the program draws ${numbers.join(" ")}`);
    const page = await openAt(context, t, clock);
    const where = await t.layout(page);
    await t.watchLit(page, where);
    await t.click(page, where.buttons.Auto);
    await page.waitForFunction(() => window.lessonSteps.length > 1 && window.lessonSteps.at(-1)[1] === 0,
                               { timeout: 60000 });
    await t.sleep(300);
    const lines = await heard(page);
    const want = [...numbers, t.lesson.closingLine];
    t.say(`live region in an automatic run: ${lines.map(l => l.replace(unspoken, "<U+200B>")).join(" | ")}`);
    t.check(JSON.stringify(lines.map(l => l.replace(unspoken, ""))) === JSON.stringify(want),
            `an automatic run: each number as it is printed, then the end (${JSON.stringify(lines)})`);
    t.check(allNew(lines), `an automatic run: the number drawn twice in a row is announced twice, each a new text (${JSON.stringify(lines)})`);
    // Chromium hands a screen reader the region's lines as its accessibility tree has them.
    if (page.createCDPSession && (await page.browser().version()).toLowerCase().includes("chrom")) {
      const session = await page.createCDPSession();
      const { nodes } = await session.send("Accessibility.getFullAXTree");
      const byId = new Map(nodes.map(n => [n.nodeId, n]));
      const text = node => node.role?.value === "StaticText" ? node.name?.value ?? ""
                                                              : (node.childIds ?? []).map(id => byId.get(id)).filter(Boolean).map(text).join("");
      const log = nodes.find(n => n.role?.value === "log");
      const paragraphs = (log?.childIds ?? []).map(id => byId.get(id)).filter(Boolean).map(text);
      const recent = paragraphs.slice(-want.length);
      t.check(recent.length === want.length && JSON.stringify(recent.map(l => l.replace(unspoken, ""))) === JSON.stringify(want) && allNew(recent),
              `an automatic run in the accessibility tree: each announcement a line of its own, each a new text (${JSON.stringify(recent)})`);
      await session.detach();
    }
    await page.close();
  } finally {
    await context.close();
  }
}
