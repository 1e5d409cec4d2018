// The page's focus as a screen reader follows it: from the top of the page,
// Tab comes to the screen-reader button and then into the window, and at
// every key after that the page's focus is on the element that stands for
// the window's focused control, whose press is what Space gives. Read from
// the page's focused element and its live region, with no screen reader.

// Put into the page before it loads: the focused element, inside the
// shadow trees too, with what a screen reader reads of it; and every line
// the live region is given, though it keeps only its last few.
export function focusHelpers() {
  window.lessonFocused = () => {
    let e = document.activeElement;
    while (e?.shadowRoot?.activeElement)
      e = e.shadowRoot.activeElement;
    if (!e || e === document.body)
      return null;
    return { tag: e.tagName, id: e.id, name: (e.getAttribute("aria-label") || e.textContent || e.title).trim(),
             readOnly: e.readOnly === true,
             disabled: e.getAttribute("aria-disabled") === "true" || e.disabled === true,
             inWindow: e.getRootNode() !== document };
  };
  window.lessonSaid = [];
  new MutationObserver(records => {
    for (const record of records)
      for (const node of record.addedNodes)
        if (node.parentElement?.id === "lesson-announcements")
          window.lessonSaid.push(node.textContent);
  }).observe(document, { childList: true, subtree: true });
}

const announced = () => window.lessonSaid;

// Each row: the key, the control the window's focus and so the page's must be
// on after it, and what the live region must say of the press, if anything.
// From the window as it opens, with the focus on Start.
const rows = [
  { key: "Tab", focus: "Auto", what: "Tab from Start skips the disabled buttons to Auto" },
  { key: "Tab", focus: "Экран:", readOnly: true, what: "Tab from Auto to the screen, a text that cannot be changed, named by its label" },
  { key: "Tab", focus: "Демонстрация", what: "Tab from the screen to the tab of the page shown" },
  { key: "Tab", focus: "Start", what: "Tab round the window back to Start" },
  { key: "Shift+Tab", focus: "Демонстрация", what: "Shift+Tab from Start to the tab" },
  { key: "Tab", focus: "Start", what: "Tab back to Start" },
  { key: "Tab", focus: "Auto", what: "Tab to Auto again" },
  { key: "Shift+Tab", focus: "Start", what: "Shift+Tab comes back to Start" },
  { key: "Space", focus: "Next", said: /^i = 1\. Строка 6/, what: "Space on Start starts a run and hands on to Next" },
  { key: "Space", focus: "Next", said: /^a = \d{1,2}\. Строка 8/, what: "Space on Next steps" },
  { key: "Tab", focus: "Stop", what: "Tab from Next to Stop" },
  { key: "Shift+Tab", focus: "Next", what: "Shift+Tab from Stop to Next" },
  { key: "Tab", focus: "Stop", what: "Tab to Stop again" },
  { key: "Space", focus: "Start", said: /./, what: "Space on Stop ends the run and gives the focus back to Start" },
  { key: "Tab", focus: "Auto", what: "Tab to Auto" },
  { key: "Space", focus: "Pause", what: "Space on Auto runs and hands on to Pause" },
  { key: "Space", focus: "Pause", said: /^Пауза/, what: "Space on Pause pauses" },
  { key: "Shift+Tab", focus: "Stop", what: "Shift+Tab from Pause to Stop" },
  { key: "Space", focus: "Auto", said: /./, what: "Space on Stop ends the automatic run and gives the focus back to Auto" },
  { key: "Shift+Tab", focus: "Start", what: "Shift+Tab from Auto to Start" },
  { key: "Enter", focus: "Next", said: /^i = 1\. Строка 6/, what: "Enter on Start starts a run" },
  { key: "Enter", focus: "Next", said: /^a = \d{1,2}\. Строка 8/, what: "Enter on Next steps" },
  { key: "Tab", focus: "Stop", what: "Tab from Next to Stop" },
  { key: "Enter", focus: "Start", said: /./, what: "Enter on Stop ends the run and gives the focus back to Start" },
];

export async function focusByKeys(page, { check, press, settle, lesson, captions }) {
  const focused = () => page.evaluate(() => window.lessonFocused());
  await press(page, "Tab");
  let now = await focused();
  check(now?.id === "lesson-screen-reader" && now.name === lesson.screenReaderButton,
        `Tab from the top of the page comes to the screen-reader button "${lesson.screenReaderButton}" (focus on ${JSON.stringify(now)})`);
  const before = (await page.evaluate(announced)).length;
  await press(page, "Space");
  await page.waitForFunction(() => window.lessonElements().filter(e => e.tagName === "BUTTON").length >= 5, { timeout: 10000 });
  await settle(page);
  now = await focused();
  check(now?.id === "lesson-screen-reader" && now.name === lesson.screenReaderOn && (await page.evaluate(announced)).length === before,
        `Space on the screen-reader button turns the mirror on, says so, keeps the focus there and presses nothing (focus on ${JSON.stringify(now)})`);

  await press(page, "Tab");
  await page.waitForFunction(() => { const f = window.lessonFocused?.(); return f && f.inWindow; }, { timeout: 5000 })
    .catch(() => {});
  now = await focused();
  check(now?.inWindow && now.tag === "BUTTON" && now.name === "Start" && !now.disabled,
        `Tab from the screen-reader button comes to Start in the window (focus on ${JSON.stringify(now)})`);
  const hidden = await page.evaluate(() => document.getElementById("lesson-screen-reader")?.hidden);
  check(hidden === true, "the screen-reader button is left out once Tab has gone into the window");

  // Buttons the window has disabled are read as disabled, and still there.
  const states = await page.evaluate(captions => Object.fromEntries(captions.map(caption => {
    const e = window.lessonElements().find(e => e.tagName === "BUTTON" && e.innerHTML === caption);
    return [caption, e ? e.getAttribute("aria-disabled") === "true" : null];
  })), captions);
  check(JSON.stringify(states) === JSON.stringify({ Start: false, Next: true, Stop: true, Auto: false, Pause: true }),
        `at start Next, Stop and Pause are read as disabled, Start and Auto not (${JSON.stringify(states)})`);

  for (const row of rows) {
    const count = (await page.evaluate(announced)).length;
    await press(page, row.key);
    // The window hands the focus on a moment after some presses, and a
    // press by Enter (the element's own click) is a moment long.
    await page.waitForFunction((name, said, count) => window.lessonFocused?.()?.name === name &&
      (!said || window.lessonSaid.slice(count).some(line => new RegExp(said).test(line.replace(/\u200b/g, "")))),
      { timeout: 3000 }, row.focus, row.said?.source, count).catch(() => {});
    await settle(page);
    now = await focused();
    const lines = (await page.evaluate(announced)).slice(count);
    const heard = lines.map(line => line.replace(/\u200b/g, ""));
    check(now?.inWindow && now.name === row.focus && !now.disabled && (!row.readOnly || now.readOnly) &&
          (row.said ? heard.some(line => row.said.test(line)) : lines.length === 0),
          `${row.what}: the page's focus on ${row.focus} (on ${JSON.stringify(now)}), ${row.said ? `the live region says ${row.said}` : "nothing said"} (said ${JSON.stringify(lines)})`);
  }
}

// The other way: a control's element given the page's focus, as a screen
// reader's own keys or a touch give it, takes the window's focus with it,
// so that Space presses that control; a click on the window's picture moves
// the page's focus to what it pressed.
export async function focusFromPage(page, where, { check, press, settle, click }) {
  const focused = () => page.evaluate(() => window.lessonFocused());
  await page.evaluate(() => {
    window.lessonElements().find(e => e.tagName === "BUTTON" && e.innerHTML === "Auto")?.focus();
  });
  await settle(page);
  const count = (await page.evaluate(announced)).length;
  await press(page, "Space");
  await page.waitForFunction(() => window.lessonFocused?.()?.name === "Pause", { timeout: 3000 }).catch(() => {});
  let now = await focused();
  const lines = (await page.evaluate(announced)).slice(count);
  check(now?.name === "Pause" && lines.length === 0,
        `Auto's element given the page's focus: Space presses Auto, whose run says nothing before its first number, and the focus goes on to Pause (on ${JSON.stringify(now)}, said ${JSON.stringify(lines)})`);
  await click(page, where.buttons.Stop);
  await page.waitForFunction(() => window.lessonFocused?.()?.name === "Auto", { timeout: 3000 }).catch(() => {});
  now = await focused();
  check(now?.inWindow && now.name === "Auto",
        `a click on Stop's picture ends the run, and the page's focus follows the window's back to Auto (on ${JSON.stringify(now)})`);
  await click(page, where.buttons.Start);
  await page.waitForFunction(() => window.lessonFocused?.()?.name === "Next", { timeout: 3000 }).catch(() => {});
  now = await focused();
  check(now?.inWindow && now.name === "Next", `a click on Start's picture moves the page's focus to Next, where the window's went (on ${JSON.stringify(now)})`);
}
