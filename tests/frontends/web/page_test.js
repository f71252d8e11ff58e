// The web page in the system's browsers, against the headless runner: the same pictures for
// the same clock and keys, from the keyboard and from the touch pad; the clock setting; the
// screens' scaling and layout (stacked or side by side, as the window chooses); the key list
// as an overlay no key gets through; the page opened from the disk; and a console with no
// errors.
//
// The page is served on 127.0.0.1 and driven with playwright-core (pinned in package-lock.json;
// it never downloads a browser). The canvases must equal the runner's PNG pixel for pixel on the
// title, after Enter, an arrow key, taps on the touch pad, and a whole game; a recording
// downloaded from the page (cancelling keys, a held button, a diagonal, a whole game with Start
// during the found-kitten animation) must replay in the runner to the page's picture, and through
// ?replay= on the page to the same picture, then take the player's keys; addresses on other
// sites and bad recordings are refused. Holding ArrowRight for a second walks several cells (the
// runner's picture after as many taps), one cell with ?repeat=0. The scaling on a desktop and a
// phone, upright and sideways, is at least 3 device pixels per DS pixel with the controls on the
// screen and off the screens; the layout is the window's rule's at 1920x1080 (side by side, 3),
// 1366x768 (side by side, 2), a phone (stacked, 4) and a small window (a tie, stacked);
// ?layout= and the Layout button are remembered; ?colours=high-contrast and the Colours button
// show the dark item colours lighter, remembered too, and the key list names them. The viewport
// allows pinch zoom, the favicon is the icon, ? lists the keys; no key passes the open key list
// (nor reaches its recording) and Esc, F1 or a click closes it; the page from file: says how to serve it with no error; a replay
// shows its sign, tells a key that it waits, and tells the hand-over. Two of told_games.py's
// games are played: the live region tells the runner's texts, the accessibility tree holds them,
// a key held or pressed again and again against an item tells its text once and "Again." once,
// the canvases' labels and the controls, and axe-core finds no violation after the game and with
// the key list open; the live region greets first, tells a new field, a blocked step and a
// dropped Start, and W lists as ?where-count=, ?where-untouched= and the W lists control say; every control works from the keyboard; the page works offline and takes a
// changed build after a reload; its worker keeps no file of another build, fetches damaged or
// deleted kept files again and names a damaged one offline; a ?replay= server that stalls is
// given up on. R reviews the field: the arrows move a frame over the upper screen cell by cell,
// each cell told and shown, the robot and the recording untouched; F and the Field rows button
// list the field's rows numbered, as the runner's --text has them, and axe finds nothing then.
// The game area has the focus at start, where Enter is Start, and again on Esc from any
// control; every control keeps the focus after it acts; the touch pad's arms are named
// buttons that step when a screen reader or the keyboard presses them; Save recording tells the
// file's name, or its failure. On a mismatch a screenshot lands in the case's folder.
//
// Every case runs in Chromium (web_page.CASE); those a player meets in any browser run in
// Firefox ESR and WebKitGTK too (web_page.firefox.CASE, web_page.webkitgtk.CASE; the engines
// are in page_engines.js): the title and a step, a whole game, a held key, the key list over
// the game, the live region and axe-core, a recording and ?replay=, the page with its server
// gone, the file: notice, the refused recordings and clock settings, the keys each engine's
// driver sends, that each engine's error watch sees errors, the focus rules and Save
// recording's note. Touch runs in Chromium and Firefox only: WebKitGTK has no touch screen, and
// its window is never narrower than 447 CSS pixels, so no phone's layout either. Only
// Playwright reads the accessibility tree; axe-core runs in all three.
// usage: node page_test.js --list | node page_test.js SITE_DIR HEADLESS_RUNNER WORK_DIR [CASE...]
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { test, settings, main, everyEngine } = require("./page_harness");
const { endless } = require("./static_server");

const { site, runner, workDir } = settings;
const clock = "12:34:56";
const pictureDeadlineMs = 20000;
const screenBytes = 256 * 192 * 4;

const desktop = { viewport: { width: 1920, height: 1080 } };
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true };
const phoneSideways = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
                        isMobile: true, hasTouch: true };
const laptop = { viewport: { width: 1366, height: 768 } };
const repository = path.join(__dirname, "..", "..", "..");

// A PNG's size and its pixels as RGBA bytes, which compare with canvas pixels as they are.
function readPng(bytes) {
    const { PNG } = require("pngjs");
    const picture = PNG.sync.read(bytes);
    return { width: picture.width, height: picture.height, rgba: picture.data };
}

// Both screens as the runner shows them after a key script, RGBA, upper then lower.
function runnerScreens(keys, frames) {
    const file = path.join(workDir, `runner-${keys.replace(/\W+/g, "_")}-${frames}.png`);
    const args = ["--clock", clock, "--frames", String(frames), "--png", file];
    if (keys)
        args.push("--keys", keys);
    const run = spawnSync(runner, args, { encoding: "utf8" });
    if (run.status !== 0)
        throw new Error(`runner ${args.join(" ")} failed: ${run.stderr}`);
    return readPng(fs.readFileSync(file)).rgba;
}

// How far the canvases are from a picture: the count of differing pixels and the first one.
function compareScreens(page, expected) {
    return page.evaluate(([wantBase64, bytes]) => {
        const want = Uint8Array.from(atob(wantBase64), (c) => c.charCodeAt(0));
        let differing = 0;
        let first = null;
        ["upper", "lower"].forEach((id, screen) => {
            const got = window.zqPage.screenPixels(id);
            for (let i = 0; i < got.length; i += 4) {
                const at = screen * bytes + i;
                if (got[i] === want[at] && got[i + 1] === want[at + 1] &&
                    got[i + 2] === want[at + 2] && got[i + 3] === want[at + 3])
                    continue;
                if (differing++ === 0)
                    first = { screen: id, x: (i / 4) % 256, y: Math.floor(i / 1024),
                              got: [...got.subarray(i, i + 4)],
                              want: [...want.subarray(at, at + 4)] };
            }
        });
        return { differing, first };
    }, [expected.toString("base64"), screenBytes]);
}

async function waitForScreens(page, expected, what) {
    const deadline = Date.now() + pictureDeadlineMs;
    let last;
    for (;;) {
        last = await compareScreens(page, expected);
        if (last.differing === 0)
            return;
        if (Date.now() > deadline)
            break;
        await page.waitForTimeout(50);
    }
    const shot = path.join(workDir, `${what.replace(/\W+/g, "_")}-page.png`);
    await page.screenshot({ path: shot });
    throw new Error(`${what}: ${last.differing} pixels differ from the runner's, first ` +
                    `${JSON.stringify(last.first)}; the page is in ${shot}`);
}

async function waitFor(page, condition, argument, what) {
    try {
        await page.waitForFunction(condition, argument, { timeout: pictureDeadlineMs });
    } catch (error) {
        throw new Error(`${what} (${error.message.split("\n")[0]})`);
    }
}

function centreOf(box) {
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Fingers on the touch screen through the browser's own input path, so that pointers are real.
// A touchStart lists every finger down; a touchEnd lists the fingers lifted.
class Fingers {
    constructor(session) {
        this.session = session;
        this.down = new Map();
    }
    async press(id, point) {
        this.down.set(id, point);
        const touchPoints = [...this.down].map(([id, p]) => ({ id, x: p.x, y: p.y }));
        await this.session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints });
    }
    async lift(id) {
        const point = this.down.get(id);
        this.down.delete(id);
        const touchPoints = [{ id, x: point.x, y: point.y }];
        await this.session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints });
    }
}

test("title",
     "the title screen equals the runner's", async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
}, { engines: everyEngine });

test("first_field_and_step",
     "Enter, then an arrow key, show the runner's first field and step", async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "first field after Enter");
    await page.keyboard.press("ArrowLeft");
    await waitForScreens(page, runnerScreens("start wait 4 left", 8), "field after ArrowLeft");
}, { engines: everyEngine });

test("touch_start_and_pad",
     "taps on Start and the touch pad play as the runner's keys", async ({ open }) => {
    const page = await open(phone, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const start = centreOf(await page.locator("#start").boundingBox());
    await page.touchscreen.tap(start.x, start.y);
    await waitForScreens(page, runnerScreens("start", 8), "first field after tapping Start");
    const up = centreOf(await page.locator('.arm[data-key="up"]').boundingBox());
    await page.touchscreen.tap(up.x, up.y);
    await waitForScreens(page, runnerScreens("start wait 4 up", 8), "field after tapping up");
}, { engines: ["chromium", "firefox"] });

test("touch_two_fingers",
     "two fingers on the pad hold two keys, and lifting one keeps the other", async ({ open }) => {
    const page = await open(phone, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "first field");
    const fingers = new Fingers(await page.context().newCDPSession(page));
    const left = centreOf(await page.locator('.arm[data-key="left"]').boundingBox());
    const down = centreOf(await page.locator('.arm[data-key="down"]').boundingBox());
    await fingers.press(1, left);
    await fingers.press(2, down);
    const leftKey = 1 << 5;
    const downKey = 1 << 7;
    await waitFor(page, (k) => window.zqPage.keysHeld === k, leftKey | downKey,
                  "left and down held together");
    await fingers.lift(2);
    await waitFor(page, (k) => window.zqPage.keysHeld === k, leftKey, "left still held");
    await fingers.lift(1);
    await waitFor(page, () => window.zqPage.keysHeld === 0, undefined, "nothing held");
    await waitForScreens(page, runnerScreens("start wait 4 down+left", 8), "field after both");
});

// A key tap, then time for the game to have seen it, so that the next tap is a new press.
// Until the game has completed `count` frames more than it had.
async function waitFrames(page, count, what) {
    const frames = await page.evaluate(() => window.zqPage.framesCompleted());
    await waitFor(page, (f) => window.zqPage.framesCompleted() >= f, frames + count, what);
}

// Several keys down or up in one task of the page, so that no frame of the game runs between
// them: Playwright's keys arrive one by one, and on a loaded machine a frame can fall between
// two of them and read the first alone.
async function keysTogether(page, codes, down) {
    await page.evaluate(([codes, down]) => {
        for (const code of codes)
            window.dispatchEvent(new KeyboardEvent(down ? "keydown" : "keyup",
                                                   { code, key: code, bubbles: true }));
    }, [codes, down]);
}

// Counted from the key's release as the page saw it: a driver may return before its keys reach
// the page (WebKitGTK's, on a loaded machine, frames later), and two taps too close together
// are read as one.
async function tap(page, key) {
    const released = await page.evaluate(() => {
        if (window.zqTestKeyUps === undefined) {
            window.zqTestKeyUps = 0;
            window.addEventListener("keyup", () => {
                window.zqTestKeyUps += 1;
                window.zqTestKeyUpFrame = window.zqPage.framesCompleted();
            }, true);
        }
        return window.zqTestKeyUps;
    });
    await page.keyboard.press(key);
    await waitFor(page, (count) => window.zqTestKeyUps > count, released, `${key} reached the page`);
    await waitFor(page, () => window.zqPage.framesCompleted() >= window.zqTestKeyUpFrame + 6,
                  undefined, `${key} read`);
}

test("whole_game",
     "a whole game: the kitten found shows the runner's ending, Start the next field",
     async ({ open }) => {
    // No key repeat: on a loaded machine a tap's key-up can come after the repeat's delay, and
    // the robot would walk past kitten.
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await tap(page, "Enter");
    for (const key of [...Array(6).fill("ArrowUp"), ...Array(5).fill("ArrowRight")])
        await tap(page, key);
    const walk = "start wait 4 up*6 right*5";
    await waitForScreens(page, runnerScreens(walk, 300), "the ending");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens(`${walk} wait 300 start`, 8), "the next field");
}, { engines: everyEngine });

// Beside an item at clock 11:11:11: Start, then Down; Left bumps it.
const besideAFence = "11:11:11";
const fenceDescription = "It's a fence around nothing.";

test("repeats_coalesced",
     "Left held against an item, then pressed into it again and again: the live region has its " +
     "text once and \"Again.\" once each time, W then answered", async ({ open }) => {
    const page = await open(desktop, `?clock=${besideAFence}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await tap(page, "Enter");
    await tap(page, "ArrowDown");
    const toldAfter = async (count) => (await page.evaluate(() => window.zqPage.told)).slice(count);
    const before = await page.evaluate(() => window.zqPage.told.length);
    // Held for two seconds: the repeat bumps the item a dozen times and more.
    await page.keyboard.down("ArrowLeft");
    await waitFrames(page, 120, "two seconds of Left held");
    await page.keyboard.up("ArrowLeft");
    await waitFrames(page, 10, "Left let go");
    let told = await toldAfter(before);
    if (JSON.stringify(told) !== JSON.stringify([fenceDescription, "Again."]))
        throw new Error(`Left held told ${JSON.stringify(told)}`);
    // Pressed twenty times: a tap each, each read by the game before the next.
    await tap(page, "KeyX"); // another key between: the item is news again
    for (let press = 0; press < 20; ++press)
        await tap(page, "ArrowLeft");
    // One run of presses, but that a driver stalled three quarters of a second between two
    // taps would make a rest, and another "Again.".
    told = await toldAfter(before + 2);
    const agains = told.slice(1);
    if (told[0] !== fenceDescription || agains.length < 1 || agains.length > 2 ||
        agains.some((text) => text !== "Again."))
        throw new Error(`twenty presses of Left told ${JSON.stringify(told)}`);
    const paragraphs = await page.evaluate(
        () => [...document.querySelectorAll("#told p")].map((line) => line.textContent));
    if (paragraphs.filter((text) => text === fenceDescription).length !== 2)
        throw new Error(`the live region holds ${JSON.stringify(paragraphs)}`);
    await page.keyboard.press("KeyW");
    await waitFor(page, () => window.zqPage.told.at(-1).startsWith("Robot at column"), undefined,
                  "W answered");
}, { engines: everyEngine });

test("keyboard_table",
     "each keyboard key of the game's own table reaches the game as its DS keys, others none",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const facts = await page.evaluate(() => window.zqPage.facts);
    const codes = Object.keys(facts.keyboard);
    if (codes.length < 4 || !codes.includes("ArrowUp") || !codes.includes("Enter"))
        throw new Error(`the game's keyboard table: ${JSON.stringify(facts.keyboard)}`);
    // The recording names keys by the game's names; in sorted order, as the order of a
    // combination is the recording's to choose.
    const named = (bits) => Object.keys(facts.dsKeys).filter((name) => bits & facts.dsKeys[name])
        .sort().join("+");
    for (const code of ["KeyQ", ...codes, "Tab"]) // KeyQ and Tab press no DS key
        await tap(page, code);
    const file = path.join(workDir, "keyboard.keys");
    const text = await downloadRecording(page, () => page.keyboard.press("d"), file);
    const pressed = text.split("\n").filter((line) => line.startsWith("hold "))
        .map((line) => line.split(" ")[1].split("+").sort().join("+"));
    const wanted = codes.map((code) => named(facts.keyboard[code]));
    if (JSON.stringify(pressed) !== JSON.stringify(wanted))
        throw new Error(`pressing ${codes.join(" ")} gave the game ${pressed.join(" ")}, not ` +
                        `${wanted.join(" ")}`);
});

// Games planned on the runner (tests/words/told_games.py): their steps, and the texts the
// runner's --messages told of them.
function toldGames() {
    const planner = path.join(repository, "tests", "words", "told_games.py");
    const run = spawnSync("python3", [planner, runner], { encoding: "utf8" });
    if (run.status !== 0)
        throw new Error(`told_games.py failed: ${run.stderr}`);
    return JSON.parse(run.stdout);
}

const pageKeys = { start: "Enter", up: "ArrowUp", down: "ArrowDown", left: "ArrowLeft",
                   right: "ArrowRight", where: "w" };

// Plays a planned game on the page, waiting for what the live region tells before going on.
async function driveGame(page, game, wherePrefix, frontendText) {
    const lines = () => page.evaluate(() => window.zqPage.told);
    const told = async () => (await lines()).filter(
        (line) => !line.startsWith(wherePrefix) && !frontendText.test(line));
    const until = async (check, what) => {
        const deadline = Date.now() + pictureDeadlineMs;
        let lastTry = 0;
        for (;;) {
            if (await check.test())
                return;
            if (Date.now() > deadline)
                throw new Error(`${game.clock}: ${what} never came; told ${JSON.stringify(await lines())}`);
            if (check.retry && Date.now() - lastTry > 150) {
                await check.retry();
                lastTry = Date.now();
            }
            await page.waitForTimeout(20);
        }
    };
    for (const [kind, value] of game.steps) {
        if (kind === "key") {
            await tap(page, pageKeys[value]); // the same key twice is two presses
        } else if (kind === "await_told") {
            await until({ test: async () => (await told()).length >= value }, `text ${value}`);
        } else {
            const want = `Robot at column ${value[0] + 1}, row ${value[1] + 1}.`;
            const seen = (await lines()).length;
            await until({
                test: async () => (await lines()).slice(seen).some((l) => l.startsWith(want)),
                retry: () => page.keyboard.press("w"),
            }, want);
        }
    }
    return told();
}

// axe-core's rules on the page as it stands: every violation, named.
async function axeViolations(page) {
    await page.addScriptTag({ path: require.resolve("axe-core") });
    const result = await page.evaluate(() => window.axe.run(document));
    return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target).join(", ")})`);
}

test("live_region",
     "the live region tells each text as the runner's --messages does, a repeat as \"Again.\"; " +
     "axe finds nothing",
     async ({ open, engine }) => {
    const { where_prefix: wherePrefix, frontend_text: frontendPattern, games } = toldGames();
    // The page's own texts (the greeting, a new field) beside the game's, which the runner
    // leaves out.
    const frontendText = new RegExp(`^(?:${frontendPattern})$`);
    for (const game of games.slice(0, 2)) {
        const page = await open(desktop, `?clock=${game.clock}`);
        const told = await driveGame(page, game, wherePrefix, frontendText);
        // The same item bumped again with the same key, nothing told between, is "Again.".
        const texts = game.texts.map((text, at) => (at > 0 && text === game.texts[at - 1]
            ? "Again." : text));
        if (JSON.stringify(told) !== JSON.stringify(texts))
            throw new Error(`${game.clock}: the page told ${JSON.stringify(told)}, the runner ` +
                            `${JSON.stringify(game.texts)}`);
        // The accessibility tree, as a screen reader gets it, after the walk: Playwright's
        // alone reads it.
        const tree = engine === "chromium" ? await page.locator("body").ariaSnapshot() : null;
        const wanted = ['- log "What the game says"', 'img "Upper screen', 'img "Lower screen',
                        '- button "Where am I"', '- button "All keys (?)"',
                        ...game.texts.map((text) => text.slice(0, 40))];
        for (const line of tree === null ? [] : wanted)
            if (!tree.includes(line))
                throw new Error(`${game.clock}: the accessibility tree lacks ${line}:\n${tree}`);
        const violations = await axeViolations(page);
        if (violations.length)
            throw new Error(`axe after a game: ${violations.join("; ")}`);
        console.log(`# ${game.clock}: ${told.length} texts told as the runner's; axe: 0 violations`);
    }
}, { engines: everyEngine });

// The runner's output for the page's clock.
function runnerOut(keys, ...flags) {
    const run = spawnSync(runner, ["--clock", clock, "--keys", keys, ...flags],
                          { encoding: "utf8" });
    if (run.status !== 0)
        throw new Error(`runner --keys ${keys} ${flags.join(" ")} failed: ${run.stderr}`);
    return run.stdout;
}

// The arrow key and the steps that take the robot straight to the field's edge through empty
// cells, the shortest such way.
function edgeWalk(state) {
    const taken = new Set([state.kitten, ...state.items].map((t) => `${t.x},${t.y}`));
    const ways = [];
    for (const [key, name, dx, dy] of [["ArrowLeft", "left", -1, 0], ["ArrowRight", "right", 1, 0],
                                       ["ArrowUp", "up", 0, -1], ["ArrowDown", "down", 0, 1]]) {
        let { x, y } = state.robot;
        let steps = 0;
        const inside = (a, b) => a >= 0 && a < 32 && b >= 0 && b < 23;
        while (inside(x + dx, y + dy) && !taken.has(`${x + dx},${y + dy}`)) {
            x += dx;
            y += dy;
            steps += 1;
        }
        if (!inside(x + dx, y + dy))
            ways.push({ steps, key, name });
    }
    return ways.sort((a, b) => a.steps - b.steps)[0];
}

test("changes_told",
     "the live region greets first, tells a new field and a blocked step; W lists as set",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&repeat=0&where-count=2&where-untouched=only`);
    const told = () => page.evaluate(() => window.zqPage.told);
    await waitFor(page, () => window.zqPage.told.length >= 2, undefined, "the greeting and title");
    const first = (await told())[0];
    if (first !== "Start is Enter. ? lists the keys.")
        throw new Error(`the first text told is ${first}`);
    const field = "wait 30 start wait 30";
    const state = JSON.parse(runnerOut(field, "--state"));
    const walk = edgeWalk(state);
    const edge = { left: "Left edge.", right: "Right edge.", up: "Top edge.",
                   down: "Bottom edge." }[walk.name];
    await tap(page, "Enter");
    const newField = `New field. Robot at column ${state.robot.x + 1}, row ${state.robot.y + 1}.`;
    await waitFor(page, (text) => window.zqPage.told.includes(text), newField, newField);
    for (let step = 0; step < walk.steps + 1; ++step)
        await tap(page, walk.key);
    await waitFor(page, (text) => window.zqPage.told.at(-1) === text, edge, edge);
    const walked = `${field} ${walk.name}*${walk.steps + 1}`;
    for (const [count, answerFlags] of [["", ["--where-count", "2"]],
                                        ["1", ["--where-count", "1"]]]) {
        if (count)
            await page.selectOption("#where-count", count);
        await page.evaluate(() => document.activeElement.blur());
        const before = (await told()).length;
        await page.keyboard.press("w");
        await waitFor(page, (n) => window.zqPage.told.length > n, before, "an answer to W");
        const answer = (await told()).at(-1);
        const wanted = runnerOut(walked, "--where", ...answerFlags, "--where-untouched", "only")
            .trim();
        if (answer !== wanted)
            throw new Error(`W with ${answerFlags.join(" ")} said ${answer}, the runner ${wanted}`);
    }
    if (await page.evaluate(() => localStorage.getItem("zovrantequimbles.where-count")) !== "1")
        throw new Error("the count chosen is not remembered");
});

test("start_lost_told",
     "a Start pressed during the found-kitten animation is told dropped; the next one deals",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await tap(page, "Enter");
    for (const key of [...Array(6).fill("ArrowUp"), ...Array(5).fill("ArrowRight")])
        await tap(page, key);
    await tap(page, "Enter"); // well inside the animation's 84 frames
    const lost = "Start was too early. Press it again now.";
    await waitFor(page, (text) => window.zqPage.told.includes(text), lost, lost);
    const told = await page.evaluate(() => window.zqPage.told);
    if (told.filter((text) => text === lost).length !== 1)
        throw new Error(`the dropped Start was told ${JSON.stringify(told)}`);
    await tap(page, "Enter");
    const walk = "start wait 4 up*6 right*5 wait 300 start wait 30";
    const state = JSON.parse(runnerOut(walk, "--state"));
    const newField = `New field. Robot at column ${state.robot.x + 1}, row ${state.robot.y + 1}.`;
    await waitFor(page, (text) => window.zqPage.told.at(-1) === text, newField, newField);
});

test("controls_by_keyboard",
     "controls work from the keyboard with a visible focus; the key list is a dialog",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const focused = () => page.evaluate(() => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        return { id: element.id, outline: style.outlineStyle, width: parseFloat(style.outlineWidth) };
    });
    await page.keyboard.press("Tab");
    let now = await focused();
    if (now.id !== "where" || now.outline === "none" || now.width < 2)
        throw new Error(`Tab: focus on ${JSON.stringify(now)}, not a visible Where am I`);
    for (const key of ["Enter", " "]) {
        const before = await page.evaluate(() => window.zqPage.told.length);
        await page.keyboard.press(key === " " ? "Space" : key);
        await waitFor(page, (n) => window.zqPage.told.length > n, before,
                      `${key} on Where am I answers`);
    }
    const answer = await page.evaluate(() => window.zqPage.told.at(-1));
    if (!answer.startsWith("Robot at the title"))
        throw new Error(`where am I on the title said ${answer}`);
    // Enter on the control was no Start: the title stands.
    await page.waitForTimeout(200);
    await waitForScreens(page, runnerScreens("", 10), "the title after Enter on a control");
    await page.keyboard.press("Tab");
    now = await focused();
    if (now.id !== "show-keys")
        throw new Error(`the second Tab focused ${now.id}`);
    await page.keyboard.press("Enter");
    await waitFor(page, () => document.getElementById("key-list").open &&
                      document.getElementById("key-list").contains(document.activeElement),
                  undefined, "Enter on All keys opens the list with the focus in it");
    const violations = await axeViolations(page);
    if (violations.length)
        throw new Error(`axe with the key list open: ${violations.join("; ")}`);
    await page.keyboard.press("Escape");
    await waitFor(page, () => !document.getElementById("key-list").open &&
                      document.activeElement.id === "show-keys",
                  undefined, "Esc closes the list and gives the focus back");
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "Enter away from the controls is Start");
    // On a touch screen with a keyboard, the Start button worked from the keyboard is Start.
    const phonePage = await open(phone, `?clock=${clock}`);
    await waitForScreens(phonePage, runnerScreens("", 10), "title screen on a phone");
    await phonePage.focus("#start");
    await phonePage.keyboard.press("Space");
    await waitForScreens(phonePage, runnerScreens("start", 8), "Space on the Start button");
});

// The game area has the keyboard: focused at start, where Enter is Start; a focused control
// takes Enter and Space itself; Esc from a control gives the keys back to the game area, and
// does nothing there.
test("focus.game_area",
     "the game area is focused at start, Enter there is Start, Esc from a control returns to it",
     async ({ open, engine }) => {
    const page = await open(desktop, `?clock=${clock}`);
    const title = runnerScreens("", 10);
    await waitForScreens(page, title, "title screen");
    const area = await page.evaluate(() => {
        const element = document.getElementById("screens");
        return { focused: document.activeElement === element, role: element.getAttribute("role"),
                 label: element.getAttribute("aria-label"), tabIndex: element.tabIndex };
    });
    if (!area.focused || area.role !== "application" || area.label !== "The game" ||
        area.tabIndex !== 0)
        throw new Error(`the game area at start: ${JSON.stringify(area)}`);
    if (engine === "chromium") {
        const tree = await page.locator("body").ariaSnapshot();
        for (const line of ['- application "The game"', 'img "Upper screen', 'img "Lower screen'])
            if (!tree.includes(line))
                throw new Error(`the accessibility tree lacks ${line}:\n${tree}`);
    }
    const focused = () => page.evaluate(() => document.activeElement.id);
    const told = () => page.evaluate(() => window.zqPage.told.length);
    await page.keyboard.press("Tab");
    if (await focused() !== "where")
        throw new Error(`Tab from the game area focused "${await focused()}", not Where am I`);
    for (const key of ["Enter", "Space"]) {
        const before = await told();
        await page.keyboard.press(key);
        await waitFor(page, (n) => window.zqPage.told.length > n, before,
                      `${key} on Where am I answers`);
    }
    await waitFrames(page, 10, "frames after Enter and Space on a control");
    await waitForScreens(page, title, "the title after Enter and Space on a control");
    await page.keyboard.press("Escape");
    await waitFor(page, () => document.activeElement.id === "screens", undefined,
                  "Esc on Where am I gives the focus to the game area");
    const before = await told();
    await page.keyboard.press("Escape");
    await waitFrames(page, 10, "frames after Esc on the game area");
    if (await focused() !== "screens" || await told() !== before)
        throw new Error(`Esc on the game area moved the focus to "${await focused()}" or told ` +
                        "something");
    await waitForScreens(page, title, "the title after Esc on the game area");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "Enter on the game area is Start");
}, { engines: everyEngine });

// Every control keeps the focus after it acts (Hide this line and Show the help line hand it
// to each other, the key list gives it back on closing), and Esc then returns to the game; a
// control clicked with the mouse gives the keyboard back to the game.
test("focus.kept_after_controls",
     "each control keeps the focus after it acts; Esc from each returns to the game area",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const focused = () => page.evaluate(() => document.activeElement.id);
    for (const [control, key, after] of [
        ["where", "Enter", "where"], ["show-keys", "Enter", "close-keys"],
        ["layout", "Space", "layout"], ["scale", "Enter", "scale"], ["colours", "Space", "colours"],
        ["colours", "Enter", "colours"], ["show-field", "Enter", "show-field"],
        ["show-field", "Space", "show-field"], ["save-recording", "Enter", "save-recording"], ["hide-help", "Enter", "show-help"],
        ["show-help", "Space", "hide-help"]]) {
        await page.evaluate((id) => document.getElementById(id).focus(), control);
        await page.keyboard.press(key);
        await waitFor(page, (id) => document.activeElement.id === id, after,
                      `${key} on ${control} leaves the focus on ${after}`);
        if (after === "close-keys") {
            await page.keyboard.press("Escape");
            await waitFor(page, (id) => document.activeElement.id === id, control,
                          "Esc closes the key list and gives the focus back");
        }
        await page.keyboard.press("Escape");
        await waitFor(page, () => document.activeElement.id === "screens", undefined,
                      `Esc from ${(await focused()) || "the page"} returns to the game area`);
    }
    await page.click("#layout");
    await waitFor(page, () => document.activeElement.id === "screens", undefined,
                  "a mouse click on Layout gives the focus to the game area");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "Enter after the click is Start");
    // A list keeps the keys it chooses with: it chooses the next, and the robot stays.
    for (const list of ["where-count", "where-untouched"]) {
        const value = () => page.evaluate((id) => document.getElementById(id).selectedIndex, list);
        await page.evaluate((id) => document.getElementById(id).focus(), list);
        const chosen = await value();
        await page.keyboard.press("ArrowDown");
        await waitFrames(page, 10, `frames after ArrowDown on ${list}`);
        if (await focused() !== list || await value() !== chosen + 1)
            throw new Error(`ArrowDown on ${list} chose ${await value()} (was ${chosen}) and ` +
                            `left the focus on "${await focused()}"`);
        await waitForScreens(page, runnerScreens("start", 8), `the field after keys on ${list}`);
        await page.keyboard.press("Escape");
        await waitFor(page, () => document.activeElement.id === "screens", undefined,
                      `Esc from ${list} returns to the game area`);
    }
    await page.keyboard.press("ArrowLeft");
    await waitForScreens(page, runnerScreens("start wait 4 left", 8), "a step from the game area");
}, { engines: everyEngine });

// The touch pad's arms are buttons a screen reader names; pressed by one (a click with no
// pointer), or from the keyboard, each steps as a finger on the pad does.
test("touch_pad_buttons",
     "the touch pad's buttons are named, and each steps as the pad does when a screen reader " +
     "or the keyboard presses it", async ({ open, engine }) => {
    const page = await open(phone, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const buttons = await page.evaluate(() => [...document.querySelectorAll("#pad button")]
        .map((button) => `${button.dataset.key}:${button.getAttribute("aria-label")}`).join(" "));
    if (buttons !== "up:Up left:Left right:Right down:Down")
        throw new Error(`the pad's buttons: ${buttons}`);
    if (engine === "chromium") {
        const tree = await page.locator("#pad").ariaSnapshot();
        for (const name of ["Up", "Left", "Right", "Down"])
            if (!tree.includes(`- button "${name}"`))
                throw new Error(`the pad's accessibility tree lacks the button ${name}:\n${tree}`);
    }
    const start = centreOf(await page.locator("#start").boundingBox());
    await page.touchscreen.tap(start.x, start.y);
    let keys = "start";
    await waitForScreens(page, runnerScreens(keys, 8), "first field after tapping Start");
    for (const [key, how] of [["up", "Enter"], ["left", "Space"], ["right", "click"],
                              ["down", "click"]]) {
        const selector = `#pad [data-key="${key}"]`;
        if (how === "click") {
            await page.evaluate((s) => document.querySelector(s).click(), selector);
        } else {
            await page.evaluate((s) => document.querySelector(s).focus(), selector);
            await page.keyboard.press(how);
        }
        keys += ` wait 4 ${key}`;
        await waitForScreens(page, runnerScreens(keys, 8), `the field after ${how} on ${key}`);
        await waitFrames(page, 6, `${key} let go`);
        const kept = await page.evaluate((s) => document.activeElement ===
                                                document.querySelector(s), selector);
        if (how !== "click" && !kept)
            throw new Error(`${how} on the pad's ${key} moved the focus away`);
    }
    for (const selector of ['#pad [data-key="up"]', "#start"]) {
        await page.evaluate((s) => document.querySelector(s).focus(), selector);
        await page.keyboard.press("Escape");
        await waitFor(page, () => document.activeElement.id === "screens", undefined,
                      `Esc from ${selector} returns to the game area`);
    }
    const violations = await axeViolations(page);
    if (violations.length)
        throw new Error(`axe on the touch layout: ${violations.join("; ")}`);
}, { engines: ["chromium", "firefox"] });

// Save recording says where the file went (the name the browser was given), in the live
// region and over the screens until the next key; and what stopped it, when something did.
test("save_recording_told",
     "Save recording tells the file's name, and a failure, in the live region and in view",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const noteTold = async (what) => {
        await waitFor(page, () => window.zqPage.noteShown !== null, undefined, what);
        const seen = await page.evaluate(() => {
            const note = document.getElementById("note");
            const box = note.getBoundingClientRect();
            return { told: window.zqPage.told.at(-1), shown: note.textContent,
                     inView: !note.hidden && box.height > 0 && box.top >= 0 &&
                             box.bottom <= innerHeight };
        });
        if (seen.told !== seen.shown || !seen.inView)
            throw new Error(`${what}: ${JSON.stringify(seen)}`);
        return seen.told;
    };
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          page.keyboard.press("d")]);
    const saved = await noteTold("D tells where the recording went");
    if (saved !== `Recording saved as ${download.suggestedFilename()} in the browser's downloads.`)
        throw new Error(`D told: ${saved}`);
    await page.keyboard.press("ArrowLeft");
    await waitFor(page, () => window.zqPage.noteShown === null &&
                              document.getElementById("note").hidden, undefined,
                  "the next key closes the note");
    // The browser refusing to make the file.
    await page.evaluate(() => {
        URL.createObjectURL = () => {
            throw new Error("refused for the test");
        };
    });
    await page.click("#save-recording");
    const failed = await noteTold("the button tells the failure");
    if (failed !== "The recording could not be saved: refused for the test")
        throw new Error(`a failed save told: ${failed}`);
}, { engines: everyEngine });

// The samples of a stream that sound, in order: what was played, without the silence between.
function sounding(samples) {
    const out = [];
    for (let i = 0; i + 1 < samples.length; i += 2)
        if (samples[i] || samples[i + 1])
            out.push(samples[i], samples[i + 1]);
    return out;
}

test("sounds",
     "?sounds=on hands Web Audio, at 48,000 Hz, the core's samples for the same game; N " +
     "turns them off and on",
     async ({ open }) => {
    const probe = process.env.ZQ_LIBRETRO_PROBE;
    const core = process.env.ZQ_LIBRETRO_CORE;
    if (!probe || !core)
        throw new Error("ZQ_LIBRETRO_PROBE and ZQ_LIBRETRO_CORE name the core and its probe");
    const page = await open(desktop, `?clock=${clock}&sounds=on`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await page.keyboard.press("Enter");
    await waitFrames(page, 60, "the field dealt");
    for (const key of ["ArrowLeft", "ArrowUp", "ArrowLeft", "ArrowDown", "ArrowRight"]) {
        await page.keyboard.press(key);
        await waitFrames(page, 20, `${key} taken`);
    }
    await waitFrames(page, 60, "the last cue ended");
    const played = await page.evaluate(() => {
        const start = Module._zq_recording();
        const end = Module.HEAPU8.indexOf(0, start);
        return {
            recording: new TextDecoder().decode(Module.HEAPU8.subarray(start, end)),
            frames: window.zqPage.framesCompleted(),
            rate: window.zqPage.sound.rate(),
            handed: window.zqPage.sound.handed().map(([first, block]) => [first, Array.from(block)]),
        };
    });
    if (played.rate !== 48000)
        throw new Error(`the page's audio context runs at ${played.rate} Hz`);
    const recording = path.join(workDir, "sounds.keys");
    fs.writeFileSync(recording, played.recording);
    const heard = path.join(workDir, "sounds-core.raw");
    const run = spawnSync(probe, [core, "--option", "zovrantequimbles_sounds=on", "--content",
                                  recording, "--run", String(played.frames), "--audio", heard],
                          { encoding: "utf8" });
    if (run.status !== 0)
        throw new Error(`libretro-probe failed: ${run.stderr}`);
    const bytes = fs.readFileSync(heard);
    const coreSamples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length / 2);
    // Each block where the core's stream has it, the same samples.
    for (const [first, block] of played.handed) {
        const there = Array.from(coreSamples.subarray(2 * first, 2 * first + block.length));
        if (JSON.stringify(there) !== JSON.stringify(block))
            throw new Error(`the block handed at sample ${first} is not the core's`);
    }
    const fromCore = sounding(Array.from(coreSamples));
    const fromPage = sounding(played.handed.flatMap(([, block]) => block));
    if (fromCore.length === 0 || JSON.stringify(fromCore) !== JSON.stringify(fromPage))
        throw new Error(`the page was handed ${fromPage.length / 2} sounding samples, the ` +
                        `core sent ${fromCore.length / 2}`);
    console.log(`# ${played.handed.length} blocks, ${fromPage.length / 2} sounding samples, ` +
                "the core's");
    // N turns them off and on again, as the button does, and says which way.
    for (const wanted of [false, true]) {
        await page.keyboard.press("n");
        await waitFor(page, (on) => window.zqPage.sound.on() === on &&
                      window.zqPage.told.at(-1) === (on ? "Sounds on" : "Sounds off") &&
                      document.getElementById("sounds").getAttribute("aria-pressed") === String(on),
                      wanted, `N turns the sounds ${wanted ? "on" : "off"}`);
    }
});

// The page's build as the page names it, and every file it loaded that names another.
function buildShown(page) {
    return page.evaluate(() => {
        const build = document.querySelector('meta[name="zq-build"]').content;
        const others = performance.getEntriesByType("resource").map((entry) => entry.name)
            .filter((name) => /\?v=/.test(name) && !name.includes(`?v=${build}`));
        return { build, others };
    });
}

// Polls an asynchronous condition in the page.
async function until(page, condition, what, argument) {
    const deadline = Date.now() + pictureDeadlineMs;
    while (!(await page.evaluate(condition, argument))) {
        if (Date.now() > deadline)
            throw new Error(`${what} never came`);
        await page.waitForTimeout(50);
    }
}

async function timeToTitle(page, what) {
    await page.reload();
    await waitForScreens(page, runnerScreens("", 10), what);
    return page.evaluate(() => window.zqPage.firstFrameAt);
}

test("offline",
     "offline: after the first visit the page opens with no network; a new build replaces the old",
     async ({ open, serve, errors }) => {
    // A copy of the site, so that a changed build can be served from it.
    const copy = path.join(workDir, "offline-site");
    fs.rmSync(copy, { recursive: true, force: true });
    fs.cpSync(site, copy, { recursive: true });
    const server = await serve(copy);
    const page = await open(desktop, `?clock=${clock}`, server.url);
    await waitForScreens(page, runnerScreens("", 10), "title screen, first visit");
    await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined,
                  "the service worker takes the page");
    const manifest = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
    const icons = manifest.icons.map((icon) => icon.sizes).join(" ");
    if (manifest.display !== "standalone" || icons !== "192x192 512x512" || !manifest.theme_color)
        throw new Error(`the manifest: ${JSON.stringify(manifest)}`);
    for (const icon of manifest.icons) {
        const picture = readPng(fs.readFileSync(path.join(copy, icon.src)));
        const side = Number(icon.sizes.split("x")[0]);
        if (picture.width !== side || picture.height !== side)
            throw new Error(`${icon.src} is ${picture.width}x${picture.height}`);
    }
    const online = await timeToTitle(page, "title screen, online");
    await page.context().setOffline(true);
    const offline = await timeToTitle(page, "title screen, offline");
    const first = await buildShown(page);
    if (first.others.length)
        throw new Error(`offline, files of another build: ${first.others.join(" ")}`);
    const added = ["service-worker.js", "manifest.webmanifest", "icon-192.png", "icon-512.png"]
        .reduce((sum, file) => sum + fs.statSync(path.join(copy, file)).size, 0);
    console.log(`# time to the title: ${online.toFixed(0)} ms online, ${offline.toFixed(0)} ms ` +
                `offline; the worker, manifest and icons: ${added} bytes`);
    // With no network, the look for a new build's worker fails, as it should.
    const offlineLooks = (list) => list.splice(0, list.length,
        ...list.filter((error) => !/^failed: .*\/service-worker\.js$/.test(error)));
    offlineLooks(errors);

    // A changed build, its hash made as the build makes it.
    await page.context().setOffline(false);
    fs.appendFileSync(path.join(copy, "page.css"), "\n/* a changed build */\n");
    hashBuild(copy);
    await timeToTitle(page, "title screen of the changed build");
    const second = await buildShown(page);
    if (second.build === first.build || second.others.length)
        throw new Error(`after a reload: build ${second.build} (was ${first.build}), files of ` +
                        `another: ${second.others.join(" ")}`);
    // The new build's worker is ready beside the old one's, which keeps its pages.
    await until(page, () => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting),
                "the new build's worker installed");
    // Once no page of the old build is open, the new one's files replace the old as one set.
    const context = page.context();
    await page.close();
    const next = await context.newPage();
    await next.goto(server.url + `?clock=${clock}`);
    const cacheName = `zovrantequimbles-${second.build}`;
    await until(next, (name) => caches.keys().then((keys) =>
        keys.length === 1 && keys[0] === name && navigator.serviceWorker.controller !== null),
                "only the new build's files kept", cacheName);
    await context.setOffline(true);
    await timeToTitle(next, "the changed build offline");
    const third = await buildShown(next);
    if (third.build !== second.build || third.others.length)
        throw new Error(`offline after the change: build ${third.build}, ${third.others}`);
    offlineLooks(errors);
});

// The site of a build in a folder of its own, its hash made as the build makes it: `change`
// alters its files first.
function siteCopy(name, change = () => {}) {
    const copy = path.join(workDir, name);
    fs.rmSync(copy, { recursive: true, force: true });
    fs.cpSync(site, copy, { recursive: true });
    change(copy);
    hashBuild(copy);
    return copy;
}

// Writes the hashes of the build in `copy` as the build writes them.
function hashBuild(copy) {
    const made = spawnSync("python3", [path.join(repository, "tools", "web_offline.py"), copy,
                                       path.join(site, "..", "index.template.html"),
                                       path.join(repository, "frontends", "web", "service_worker.js"),
                                       ...fs.readdirSync(copy).filter((f) =>
                                           !["index.html", "service-worker.js"].includes(f) &&
                                           !f.endsWith(".keys"))],
                           { encoding: "utf8" });
    if (made.status !== 0)
        throw new Error(`web_offline.py: ${made.stderr}`);
}

// What the worker keeps of the page's build: each address's text, by file name.
function keptFiles(page) {
    return page.evaluate(async () => {
        const build = document.querySelector('meta[name="zq-build"]').content;
        const name = `zovrantequimbles-${build}`;
        if (!(await caches.has(name)))
            return null;
        const cache = await caches.open(name);
        const kept = {};
        for (const request of await cache.keys())
            kept[new URL(request.url).pathname.split("/").pop() || "index.html"] =
                await (await cache.match(request)).text();
        return kept;
    });
}

// Puts other bytes in the worker's kept copies of the files named.
function damageKept(page, names) {
    return page.evaluate(async (damaged) => {
        const build = document.querySelector('meta[name="zq-build"]').content;
        const cache = await caches.open(`zovrantequimbles-${build}`);
        for (const request of await cache.keys())
            if (damaged.includes(new URL(request.url).pathname.split("/").pop()))
                await cache.put(request, new Response("damaged"));
    }, names);
}

function sameAsServed(kept, folder, names) {
    const wrong = names.filter((name) => kept === null || kept[name] === undefined ||
                                         kept[name] !== fs.readFileSync(path.join(folder, name),
                                                                        "utf8"));
    if (wrong.length)
        throw new Error(`kept copies not the served build's: ${wrong.join(" ")}`);
}

// The worker keeps one build whole: a server that sends build 2's page and worker with build
// 1's other files has nothing of the set kept, and build 2 deployed whole is then kept whole.
test("worker.mixed_set", "the service worker keeps no file of another build",
     async ({ open, serve }) => {
    const first = siteCopy("worker-build-1");
    const second = siteCopy("worker-build-2", (copy) =>
        fs.appendFileSync(path.join(copy, "page.css"), "\n/* build 2 */\n"));
    const served = path.join(workDir, "worker-mixed");
    fs.rmSync(served, { recursive: true, force: true });
    fs.cpSync(first, served, { recursive: true });
    for (const file of ["index.html", "service-worker.js"])
        fs.copyFileSync(path.join(second, file), path.join(served, file));
    const server = await serve(served);
    const page = await open(desktop, `?clock=${clock}`, server.url);
    await waitForScreens(page, runnerScreens("", 10), "title screen, mixed set");
    // The worker's install fails on build 1's page.css: nothing is kept.
    await page.waitForTimeout(1000);
    const mixed = await keptFiles(page);
    if (mixed !== null && mixed["page.css"] !== undefined &&
        mixed["page.css"] !== fs.readFileSync(path.join(second, "page.css"), "utf8"))
        throw new Error("build 1's page.css is kept for build 2");
    fs.cpSync(second, served, { recursive: true });
    await page.reload();
    await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined,
                  "the service worker takes the page");
    await until(page, () => caches.keys().then((keys) => keys.length === 1), "one set kept");
    sameAsServed(await keptFiles(page), second, ["page.css", "page.js", "index.html"]);
    await page.context().setOffline(true);
    await timeToTitle(page, "build 2 offline");
});

// Kept copies damaged or gone are fetched again while there is a network; with none the page
// says which file it could not load.
test("worker.damaged_entries", "damaged kept files are fetched again, or named offline",
     async ({ open, serve, errors }) => {
    const folder = siteCopy("worker-damaged");
    const server = await serve(folder);
    const page = await open(desktop, `?clock=${clock}`, server.url);
    await waitForScreens(page, runnerScreens("", 10), "title screen, first visit");
    await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined,
                  "the service worker takes the page");
    await until(page, () => caches.keys().then((keys) => keys.length === 1), "the set kept");
    await damageKept(page, ["page.css", "zovrantequimbles.wasm", "page.js"]);
    await timeToTitle(page, "title screen over damaged kept files");
    sameAsServed(await keptFiles(page), folder, ["page.css", "page.js"]);
    const wasm = await page.evaluate(async () => {
        const build = document.querySelector('meta[name="zq-build"]').content;
        const cache = await caches.open(`zovrantequimbles-${build}`);
        const kept = await cache.match(`zovrantequimbles.wasm?v=${build}`);
        return kept ? (await kept.arrayBuffer()).byteLength : 0;
    });
    if (wasm !== fs.statSync(path.join(folder, "zovrantequimbles.wasm")).size)
        throw new Error(`the kept WebAssembly is ${wasm} bytes`);
    // Offline, a damaged page.js is named, not left at "Loading".
    await damageKept(page, ["page.js"]);
    await page.context().setOffline(true);
    await page.reload();
    await waitFor(page, () => document.getElementById("status").textContent.includes("page.js"),
                  undefined, "the status naming page.js");
    const told = await page.locator("#status").innerText();
    if (!told.includes("no network") || !told.includes("kept copy is damaged"))
        throw new Error(`the status says: ${told}`);
    errors.splice(0, errors.length, ...errors.filter((text) => !/page\.js|503|service-worker/.test(text)));
});

test("worker.deleted_cache", "a deleted cache is filled again, and plays offline",
     async ({ open, serve, errors }) => {
    const folder = siteCopy("worker-deleted");
    const server = await serve(folder);
    const page = await open(desktop, `?clock=${clock}`, server.url);
    await waitForScreens(page, runnerScreens("", 10), "title screen, first visit");
    await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined,
                  "the service worker takes the page");
    await until(page, () => caches.keys().then((keys) => keys.length === 1), "the set kept");
    const whole = Object.keys(await keptFiles(page)).length;
    await page.evaluate(() => caches.keys().then((keys) => Promise.all(keys.map((key) =>
        caches.delete(key)))));
    await timeToTitle(page, "title screen after the cache was deleted");
    await until(page, (count) => caches.keys().then(async (keys) => keys.length === 1 &&
        (await (await caches.open(keys[0])).keys()).length === count), "the set kept again",
                whole);
    await page.context().setOffline(true);
    await timeToTitle(page, "title screen offline after the refill");
    errors.splice(0, errors.length, ...errors.filter((text) => !/service-worker\.js$/.test(text)));
});

// Both screens as the runner shows them at the end of a recording file, RGBA.
function runnerScreensOf(recordingFile, more = "") {
    const file = `${recordingFile}${more ? "-more" : ""}.png`;
    let keys = `@${recordingFile}`;
    if (more) {
        fs.writeFileSync(`${recordingFile}-more`, fs.readFileSync(recordingFile, "utf8") + more);
        keys = `@${recordingFile}-more`;
    }
    const run = spawnSync(runner, ["--keys", keys, "--png", file], { encoding: "utf8" });
    if (run.status !== 0)
        throw new Error(`runner --keys ${keys} failed: ${run.stderr}`);
    return readPng(fs.readFileSync(file)).rgba;
}

async function downloadRecording(page, how, file) {
    const [download] = await Promise.all([page.waitForEvent("download"), how()]);
    if (!/^zovrantequimbles-\d{8}-\d{6}\.keys$/.test(download.suggestedFilename()))
        throw new Error(`the download is named ${download.suggestedFilename()}`);
    await download.saveAs(file);
    const text = fs.readFileSync(file, "utf8");
    if (!text.startsWith("# recorded by zovrantequimbles web page "))
        throw new Error(`the recording does not name the page: ${text.slice(0, 60)}`);
    return text;
}

test("recording_and_replay",
     "the page's recording replays in the runner to its picture; ?replay= plays one back",
     async ({ open, engine }) => {
    // No key repeat: on a loaded machine a held key could outlast the first repeat and walk
    // past kitten; what is recorded is the same either way.
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await tap(page, "Enter");
    // Keys that cancel out, a button play ignores held down, a diagonal, then into kitten and
    // Start at once, during the found-kitten animation, which loses it; a step the ending
    // ignores.
    await keysTogether(page, ["ArrowLeft", "ArrowRight"], true);
    await tap(page, "x");
    await keysTogether(page, ["ArrowLeft", "ArrowRight"], false);
    await waitFrames(page, 6, "the cancelling keys let go");
    await page.keyboard.down("x");
    await waitFrames(page, 30, "x held");
    await page.keyboard.up("x");
    for (let i = 0; i < 5; ++i)
        await tap(page, "ArrowUp");
    await keysTogether(page, ["ArrowUp", "ArrowRight"], true);
    await waitFrames(page, 6, "the diagonal read");
    await keysTogether(page, ["ArrowUp", "ArrowRight"], false);
    // Let go for a read, or the next Right would join the diagonal's as one press.
    await waitFrames(page, 6, "the diagonal let go");
    for (let i = 0; i < 4; ++i)
        await tap(page, "ArrowRight");
    await tap(page, "Enter");
    // Past the animation's 84 frames and a read of the ending's wait.
    await waitFrames(page, 84 + 10, "the found-kitten animation's end");
    await tap(page, "ArrowDown");
    const recorded = path.join(workDir, "page.keys");
    const text = await downloadRecording(page, () => page.keyboard.press("d"), recorded);
    if (!text.includes(`\nclock ${clock}\n`))
        throw new Error("the recording holds no clock line");
    if (!text.includes("hold up+right "))
        throw new Error("the recording holds no diagonal");
    const state = JSON.parse(spawnSync(runner, ["--keys", `@${recorded}`, "--state"],
                                       { encoding: "utf8" }).stdout);
    if (state.games_completed !== 1)
        throw new Error(`the recording replays to ${state.games_completed} games completed`);
    // The Start tapped during the animation, when the game reads no keys, is lost.
    if (!state.kitten_found)
        throw new Error("a Start tapped during the found-kitten animation left the ending");
    await waitForScreens(page, runnerScreensOf(recorded), "the page at its recording's end");

    // Played back from the site, with the recording's own clock; then the player's keys.
    // (A file of each engine's, as the engines' cases run side by side on one site.)
    fs.copyFileSync(recorded, path.join(site, `page-test-${engine}.keys`));
    const replayed = await open(desktop, `?replay=page-test-${engine}.keys`);
    // The status line says it is a replay, and whose keys count; a key pressed meanwhile is
    // told it waits; at the end, the hand-over.
    // The page counts in tenths: its status line is read aloud as it changes.
    await waitFor(replayed, () => /^Replay: \d*0 % of \d+:\d\d; Your keys at its end$/.test(
                      window.zqPage.replayStatus || ""), undefined, "the replay's sign");
    await replayed.keyboard.down("x");
    await waitFor(replayed, () => /^Replay: \d*0 % of \d+:\d\d; Keys wait for its end!$/.test(
                      window.zqPage.replayStatus), undefined,
                  "a key pressed during the replay is told it waits");
    await replayed.keyboard.up("x");
    await waitFor(replayed, () => /^Replay over: the keys are yours/.test(
                      window.zqPage.replayStatus), undefined, "the hand-over is told");
    await waitForScreens(replayed, runnerScreensOf(recorded), "the end of the replay");
    await tap(replayed, "ArrowLeft");
    await waitForScreens(replayed, runnerScreensOf(recorded, "left wait 30\n"),
                         "a step after the replay");
    const again = path.join(workDir, "again.keys");
    await downloadRecording(replayed, () => replayed.click("#save-recording"), again);
    await waitForScreens(replayed, runnerScreensOf(again), "the replay's own recording");
}, { engines: everyEngine });

// ?replay= takes a recording of this site's only, and names what is wrong with a bad one.
for (const [name, query, file, shown] of [
    ["other_site", "?replay=https://example.org/game.keys", null,
     "only a relative address on this site"],
    ["other_site_no_scheme", "?replay=//example.org/game.keys", null,
     "only a relative address on this site"],
    ["missing", "?replay=no-such.keys", null, "the server answered 404"],
    ["bad_key", "?replay=bad-test.keys", "start\nhold up+jump 3\n", "unknown key name in 'up+jump'"],
    ["late_clock", "?replay=late-clock-test.keys", "wait 3\nclock 12:34:56\n", "(line 2)"],
    ["declared_huge", "?replay=declared-huge.keys", null, "it is larger than 16 MiB"],
    ["endless", "?replay=endless.keys", null, "it is larger than 16 MiB"],
    ["never_answers", "?replay=never-answers.keys", null, "the server did not answer in 10 s"],
    ["stalls", "?replay=stalls.keys", null, "the server sent nothing more for 10 s"],
]) {
    test(`replay_refused.${name}`, `${query} is refused on the page`,
         async ({ open, errors, engine }) => {
        if (file)
            fs.writeFileSync(path.join(site, query.split("=")[1]), file);
        const page = await open(desktop, query);
        await waitFor(page, () => window.zqPage.problem !== null, undefined, "a message");
        const message = await page.locator("#status").innerText();
        if (!message.includes("cannot be played") || !message.includes(shown))
            throw new Error(`unexpected message: ${message}`);
        if (await page.evaluate(() => window.zqPage.framesCompleted()) !== 0)
            throw new Error("the game ran");
        // An endless one is read no further than the limit and a little the browser buffers.
        // WebKitGTK's network process reads on ahead of the page's reader, as fast as the
        // server sends, until the hang-up reaches it (55 to 100 MB here, an abort of the fetch
        // no sooner than the reader's cancel): there the hang-up alone is the page's to show.
        if (query.includes("endless")) {
            for (let waited = 0; !endless.closed && waited < 10000; waited += 100)
                await page.waitForTimeout(100);
            const readOn = engine === "webkitgtk" ? false : endless.sent > 48 << 20;
            if (!endless.closed || readOn)
                throw new Error(`the endless recording was read on: ${endless.sent} bytes sent, ` +
                                `${endless.closed ? "" : "not "}hung up`);
            console.log(`# ${endless.sent} bytes of the endless recording sent before the hang-up`);
        }
        // The message itself, and the browser's own line about a missing file.
        const name = query.split("=")[1];
        errors.splice(0, errors.length, ...errors.filter((text) => !text.includes(message) &&
                                                                   !text.includes("404") &&
                                                                   !text.includes(name)));
    // (The two that wait out a server's 10 s, in Chromium alone: what they show is the page's
    // own timer, the same in any engine.)
    }, { engines: ["never_answers", "stalls"].includes(name) ? ["chromium"] : everyEngine });
}

// A recording as large as ?replay= takes, the keys of a day and more of play: the page's memory
// grows to hold it, and it plays. Its peak memory is printed, for the figures.
for (const mebibytes of [1, 16]) {
    test(`large_replay.${mebibytes}_mib`, `a ${mebibytes} MiB recording replays`,
         async ({ open }) => {
        const keys = "start wait 120 right wait 3000";
        let text = `clock ${clock}\n${keys}\n`;
        const filler = "hold right 4\nwait 4\n".repeat(4096);
        while (text.length + filler.length <= mebibytes << 20)
            text += filler;
        const name = `large-${mebibytes}.keys`;
        fs.writeFileSync(path.join(site, name), text);
        const page = await open(desktop, `?replay=${name}`);
        await waitFor(page, () => window.zqPage.problem !== null ||
                                  window.zqPage.framesCompleted() > 0, undefined, "a first frame");
        if (await page.evaluate(() => window.zqPage.problem) !== null)
            throw new Error(await page.locator("#status").innerText());
        await waitForScreens(page, runnerScreens(keys.replace(/ 3000$/, " 60"), 0),
                             `the screens of the ${mebibytes} MiB recording's start`);
        if (await page.evaluate(() => window.zqPage.problem) !== null)
            throw new Error(await page.locator("#status").innerText());
        const session = await page.context().newCDPSession(page);
        await session.send("Performance.enable");
        const metrics = Object.fromEntries((await session.send("Performance.getMetrics"))
            .metrics.map(({ name, value }) => [name, value]));
        const heap = await page.evaluate(() => Module.HEAPU8.length);
        console.log(`figure - ${mebibytes} MiB recording (${text.length} bytes): the game's ` +
                    `memory ${(heap / (1 << 20)).toFixed(0)} MiB, JavaScript heap ` +
                    `${(metrics.JSHeapTotalSize / (1 << 20)).toFixed(0)} MiB`);
    });
}

// The same check as the runner's, on every character: a NUL must not hide what follows it, nor
// a bidirectional control reorder it.
for (const [name, setting, shownAs] of [
    ["midnight_past", "24:00:00", "24:00:00"],
    ["nul", "12:34:56%00garbage", "12:34:56?garbage"],
    ["newline", "12:34:56%0A", "12:34:56?"],
    // A right-to-left override would show the rest of the status line reversed.
    ["right_to_left_override", "%E2%80%AE65:43:21", "?65:43:21"],
    ["isolate", "%E2%81%A712:34:56%E2%81%A9", "?12:34:56?"],
]) {
    test(`clock_refused.${name}`, `the clock setting ${setting} is refused on the page`,
         async ({ open, errors }) => {
        const page = await open(desktop, `?clock=${setting}`);
        await waitFor(page, () => window.zqPage.problem !== null, undefined, "a message");
        const shown = await page.locator("#status").innerText();
        if (!shown.includes(`"${shownAs}" is not a time of day`))
            throw new Error(`unexpected message: ${shown}`);
        const frames = await page.evaluate(() => window.zqPage.framesCompleted());
        if (frames !== 0)
            throw new Error(`the game ran ${frames} frames`);
        const expected = errors.findIndex((text) => text.includes("is not a time of day"));
        if (expected < 0)
            throw new Error("the message is not in the console");
        errors.splice(expected, 1);
    }, { engines: everyEngine });
}

// The screens once they have stayed the same for a third of a second.
async function settledScreens(page) {
    const read = () => page.evaluate(() => ["upper", "lower"].map((id) =>
        Array.from(window.zqPage.screenPixels(id)).join(",")).join("|"));
    let last = await read();
    for (let tries = 0; tries < 60; ++tries) {
        await page.waitForTimeout(333);
        const now = await read();
        if (now === last)
            return;
        last = now;
    }
    throw new Error("the screens never settled");
}

// How many taps of ArrowRight after Start the page's screens equal; 0 if none do.
async function cellsWalkedRight(page) {
    await settledScreens(page);
    for (let taps = 1; taps <= 15; ++taps) {
        const { differing } = await compareScreens(page, runnerScreens(`start wait 4 right*${taps}`, 30));
        if (differing === 0)
            return taps;
    }
    return 0;
}

for (const [name, query, what, check] of [
    ["held_key", "", "walks several cells", (cells) => cells >= 3],
    ["held_key_no_repeat", "&repeat=0", "takes one step (?repeat=0)", (cells) => cells === 1],
]) {
    test(name, `holding ArrowRight for a second ${what}`, async ({ open }) => {
        const page = await open(desktop, `?clock=${clock}${query}`);
        await waitForScreens(page, runnerScreens("", 10), "title screen");
        await page.keyboard.press("Enter");
        await waitForScreens(page, runnerScreens("start", 8), "first field after Enter");
        await page.keyboard.down("ArrowRight");
        await page.waitForTimeout(1000);
        await page.keyboard.up("ArrowRight");
        const cells = await cellsWalkedRight(page);
        if (!check(cells))
            throw new Error(`holding ArrowRight walked ${cells || "an unknown number of"} cells`);
    }, { engines: everyEngine });

}

test("zoom_favicon_key_names",
     "pinch zoom is not blocked; the favicon is the ROM's icon; ? lists every key",
     async ({ open }) => {
    const page = await open(phone, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const found = await page.evaluate(() => ({
        viewport: document.querySelector('meta[name="viewport"]').content,
        touchAction: getComputedStyle(document.body).touchAction,
        icon: document.querySelector('link[rel="icon"]').href,
    }));
    if (/user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0*)?\b/.test(found.viewport))
        throw new Error(`the viewport blocks zoom: ${found.viewport}`);
    if (!/pinch-zoom|manipulation|auto/.test(found.touchAction))
        throw new Error(`the page's touch-action ${found.touchAction} blocks pinch zoom`);

    const response = await page.request.get(found.icon);
    if (!response.ok())
        throw new Error(`the favicon ${found.icon} is not there`);
    const favicon = readPng(await response.body());
    const icon = readPng(fs.readFileSync(path.join(repository, "assets", "icon.png")));
    let wrong = favicon.width === 64 && favicon.height === 64 ? 0 : 64 * 64;
    for (let i = 0; !wrong && i < 64 * 64; ++i) {
        const from = ((i >> 7) * 32 + ((i & 63) >> 1)) * 4; // the icon's pixel, twice as large
        const alpha = favicon.rgba[i * 4 + 3];
        const rgb = [0, 1, 2].map((c) => favicon.rgba[i * 4 + c]);
        const want = [0, 1, 2].map((c) => icon.rgba[from + c]);
        const bothClear = alpha === 0 && icon.rgba[from + 3] === 0;
        if (!bothClear && (alpha !== 255 || icon.rgba[from + 3] !== 255 ||
                           rgb.some((c, k) => c !== want[k])))
            ++wrong;
    }
    if (wrong)
        throw new Error(`${wrong} favicon pixels are not the icon's, twice as large`);

    await page.keyboard.press("Shift+Slash");
    await waitFor(page, () => document.getElementById("key-list").open, undefined,
                  "? shows the key list");
    // Every keyboard key of the game's own table, by the name a player reads there.
    const named = new Set((await page.locator("#key-list th").allInnerTexts())
        .flatMap((cell) => cell.split(", ")));
    const { keyboard } = await page.evaluate(() => window.zqPage.facts);
    const readable = (code) => (code.startsWith("Arrow") ? "Arrow keys"
                                : code === "NumpadEnter" ? "Enter" : code.replace(/^Key/, ""));
    for (const code of Object.keys(keyboard))
        if (!named.has(readable(code)))
            throw new Error(`the key list lacks ${readable(code)} (${code}): ${[...named]}`);
    await page.keyboard.press("Escape");
    await waitFor(page, () => !document.getElementById("key-list").open, undefined,
                  "Esc closes the key list");
});

test("phone_sideways",
     "a phone held sideways: the screens side by side at 3 device pixels, controls reachable",
     async ({ open }) => {
    const page = await open(phoneSideways, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const layout = await page.evaluate(() => {
        const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
        return { ratio: devicePixelRatio, upper: box("#upper"), lower: box("#lower"),
                 pad: box("#pad"), start: box("#start"), width: innerWidth, height: innerHeight,
                 scale: window.zqPage.pixelsPerDsPixel, gap: getComputedStyle(
                     document.getElementById("picture")).backgroundColor };
    });
    const scale = (layout.upper.width * layout.ratio) / 256;
    const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= layout.width &&
                          b.bottom <= layout.height && b.width > 0;
    const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                            b.bottom <= a.top;
    const problems = [];
    if (scale < 3 - 1e-3 || Math.abs(scale - layout.scale) > 1e-3)
        problems.push(`${scale} device pixels per DS pixel, 3 or more expected`);
    if (Math.abs((layout.lower.left - layout.upper.right) * layout.ratio - 8 * scale) > 1e-3 ||
        Math.abs(layout.lower.top - layout.upper.top) > 1e-3)
        problems.push("the screens are not side by side with an 8-pixel gap");
    for (const [name, box] of [["upper", layout.upper], ["lower", layout.lower],
                               ["pad", layout.pad], ["start", layout.start]])
        if (!inside(box))
            problems.push(`the ${name} is not all on the screen`);
    for (const control of [layout.pad, layout.start])
        for (const screen of [layout.upper, layout.lower])
            if (!apart(control, screen))
                problems.push("a control covers a screen");
    if (layout.gap !== "rgb(44, 44, 52)")
        problems.push(`the gap is ${layout.gap}, not the window's dark grey`);
    if (problems.length)
        throw new Error(`${problems.join("; ")} (${JSON.stringify(layout)})`);
});

// DS pixels in a screenshot that do not cover exactly their scale x scale device pixels.
function unevenPixels(shot, expected, left, top, scale, side = false) {
    let uneven = 0;
    for (let y = 0; y < 384; ++y) {
        const lowerScreen = y >= 192;
        const shotY = side ? top + (y % 192) * scale
                           : top + y * scale + (lowerScreen ? 8 * scale : 0);
        const shotX = side && lowerScreen ? left + (256 + 8) * scale : left;
        for (let x = 0; x < 256; ++x) {
            const want = expected.readUInt32BE((y * 256 + x) * 4) >>> 8;
            let same = true;
            for (let dy = 0; dy < scale && same; ++dy)
                for (let dx = 0; dx < scale && same; ++dx) {
                    const at = ((shotY + dy) * shot.width + shotX + x * scale + dx) * 4;
                    same = at >= 0 && at + 3 < shot.rgba.length &&
                           shot.rgba.readUInt32BE(at) >>> 8 === want;
                }
            uneven += same ? 0 : 1;
        }
    }
    return uneven;
}

test("scaling",
     "the screens scale by whole device pixels and fit, stacked or side by side as is larger",
     async ({ open }) => {
    const title = runnerScreens("", 10);
    // [what, options, touch controls, scale, side by side, address]
    const views = [["1920x1080", desktop, false, 3, true, ""],
                   ["1366x768", laptop, false, 2, true, ""],
                   ["1920x1080 stacked by ?layout=", desktop, false, 2, false, "&layout=stacked"],
                   ["phone", phone, true, 4, false, ""],
                   ["small window: a tie, stacked", { viewport: { width: 420, height: 500 } },
                    false, 1, false, ""]];
    for (const [what, options, touch, expectedScale, side, more] of views) {
        const page = await open(options, `?clock=${clock}${more}`);
        await waitForScreens(page, title, `${what}: title screen`);
        const layout = await page.evaluate(() => {
            const box = (selector) => document.querySelector(selector).getBoundingClientRect();
            const visible = (selector) => getComputedStyle(document.querySelector(selector))
                                              .display !== "none";
            return { ratio: devicePixelRatio, upper: box("#upper").toJSON(),
                     lower: box("#lower").toJSON(), pad: visible("#pad"),
                     start: visible("#start-area"), bottom: box("#help").bottom,
                     height: innerHeight, scrolls: document.documentElement.scrollHeight >
                                                       innerHeight };
        });
        const device = (length) => length * layout.ratio;
        const scale = device(layout.upper.width) / 256;
        const problems = [];
        if (Math.abs(scale - expectedScale) > 1e-6)
            problems.push(`scale ${scale}, ${expectedScale} expected`);
        const gap = side ? layout.lower.left - layout.upper.right
                         : layout.lower.top - layout.upper.bottom;
        if (Math.abs(device(gap) - 8 * scale) > 1e-3)
            problems.push(`the gap ${side ? "beside" : "under"} the upper screen is not 8 DS ` +
                          "pixels");
        const left = Math.round(device(layout.upper.left));
        const top = Math.round(device(layout.upper.top));
        if (Math.abs(device(layout.upper.left) - left) > 1e-3 ||
            Math.abs(device(layout.upper.top) - top) > 1e-3)
            problems.push("the screens do not start on a device pixel");
        if (layout.pad !== touch || layout.start !== touch)
            problems.push(`touch controls ${layout.pad ? "shown" : "hidden"}`);
        if (layout.bottom > layout.height || layout.scrolls)
            problems.push("the page does not fit");
        if (!problems.length) {
            const shot = readPng(await page.screenshot());
            const uneven = unevenPixels(shot, title, left, top, expectedScale, side);
            if (uneven)
                problems.push(`${uneven} DS pixels are not ${expectedScale}x${expectedScale} ` +
                              "device pixels of their colour");
        }
        if (problems.length)
            throw new Error(`${what}: ${problems.join("; ")} (${JSON.stringify(layout)})`);
    }
});

test("layout_remembered",
     "the layout chosen by ?layout= or the Layout button is remembered", async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&layout=stacked`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const arrangement = () => page.evaluate(() => window.zqPage.arrangement);
    if (await arrangement() !== "stacked")
        throw new Error(`?layout=stacked shows the screens ${await arrangement()}`);
    await page.goto(page.url().replace("&layout=stacked", ""));
    await waitForScreens(page, runnerScreens("", 10), "title screen again");
    if (await arrangement() !== "stacked")
        throw new Error("the layout asked for was not remembered");
    await page.click("#layout"); // stacked to side by side
    await waitFor(page, () => window.zqPage.arrangement === "side-by-side", undefined,
                  "the Layout button sets the screens side by side");
    await page.click("#layout"); // to auto: side by side is the larger here
    if (await arrangement() !== "side-by-side")
        throw new Error("auto does not choose side by side on 1920x1080");
});

test("key_list_overlay",
     "with the key list open no key reaches the game nor its recording; Esc, F1, a click close it",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await page.keyboard.press("Enter");
    const field = runnerScreens("start", 8);
    await waitForScreens(page, field, "the first field");
    const isOpen = () => page.evaluate(() => document.getElementById("key-list").open);
    for (const [opening, closing] of [["?", "Escape"], ["F1", "F1"], ["?", "click"]]) {
        await page.keyboard.press(opening);
        await waitFor(page, () => document.getElementById("key-list").open, undefined,
                      `${opening} opens the key list`);
        await page.keyboard.down("ArrowLeft");
        await page.waitForTimeout(150);
        await page.keyboard.up("ArrowLeft");
        await page.keyboard.press("x");
        if (closing === "click")
            await page.mouse.click(5, 5); // on the backdrop, outside the list
        else
            await page.keyboard.press(closing);
        await waitFor(page, () => !document.getElementById("key-list").open, undefined,
                      `${closing} closes the key list`);
        if (await isOpen())
            throw new Error(`${closing} left the list open`);
    }
    await page.waitForTimeout(200);
    await waitForScreens(page, field, "the field, the robot unmoved");
    const file = path.join(workDir, "overlay.keys");
    const text = await downloadRecording(page, () => page.keyboard.press("d"), file);
    if (/left|\ba\b/.test(text.split("\n").filter((line) => !line.startsWith("#")).join("\n")))
        throw new Error(`keys pressed with the key list open reached the recording:\n${text}`);
}, { engines: everyEngine });

// The runner's RGBA pixels as high contrast shows them: each dark item colour lighter.
function inHighContrast(rgba) {
    const shown = new Map([
        [0x0000A5, 0x6495ED], [0x5A5AFF, 0x8470FF], [0xA50000, 0xFF6347],
        [0xA500A5, 0xDA70D6], [0xA55A00, 0xCD853F], [0x5A5A5A, 0x808080],
    ]);
    const out = Buffer.from(rgba);
    for (let i = 0; i < out.length; i += 4) {
        const colour = shown.get(out[i] << 16 | out[i + 1] << 8 | out[i + 2]);
        if (colour !== undefined)
            out.set([colour >> 16, colour >> 8 & 0xFF, colour & 0xFF], i);
    }
    return out;
}

test("high_contrast",
     "?colours=high-contrast and the Colours button show the dark item colours lighter",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}&colours=high-contrast`);
    const title = runnerScreens("", 10);
    await waitForScreens(page, inHighContrast(title), "the title in high contrast");
    const listed = await page.evaluate(() => document.getElementById("key-list").textContent);
    if (!listed.includes("blue (#0000A5) as cornflower blue (#6495ED)"))
        throw new Error(`the key list does not name the colours high contrast shows: ${listed}`);
    await page.goto(page.url().replace("&colours=high-contrast", ""));
    await waitForScreens(page, inHighContrast(title), "high contrast remembered");
    await page.click("#colours");
    await waitForScreens(page, title, "the title in the DS's colours after the Colours button");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "the first field in the DS's colours");
    await page.click("#colours");
    await waitForScreens(page, inHighContrast(runnerScreens("start", 8)),
                         "the first field in high contrast");
});

// The screens as shown, read back at the DS's pixels from a screenshot: each DS pixel the
// device pixel at its centre, or beside it, of the runner's colour for it, which a sharp fit
// leaves in the middle of every DS pixel (the browser may place a screen a fraction of a device
// pixel off). RGBA, upper then lower.
async function screensReadBack(page, expected) {
    const placed = await page.evaluate(() => ["upper", "lower"].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        const ratio = window.devicePixelRatio || 1;
        return { left: box.left * ratio, top: box.top * ratio, width: box.width * ratio,
                 height: box.height * ratio };
    }));
    const shot = readPng(await page.screenshot());
    const out = Buffer.alloc(2 * screenBytes);
    for (const [screen, box] of placed.entries())
        for (let y = 0; y < 192; ++y)
            for (let x = 0; x < 256; ++x) {
                const px = Math.floor(box.left + (x + 0.5) * box.width / 256);
                const py = Math.floor(box.top + (y + 0.5) * box.height / 192);
                const to = screen * screenBytes + (y * 256 + x) * 4;
                let from = (py * shot.width + px) * 4;
                for (const [dx, dy] of [[0, 0], [-1, 0], [1, 0], [0, -1], [0, 1], [-1, -1],
                                        [1, -1], [-1, 1], [1, 1]]) {
                    const at = ((py + dy) * shot.width + px + dx) * 4;
                    if (shot.rgba.compare(expected, to, to + 3, at, at + 3) === 0) {
                        from = at;
                        break;
                    }
                }
                shot.rgba.copy(out, to, from, from + 4);
            }
    return { screens: out, placed, shot };
}

test("scale_fit",
     "?scale=fit and the Scale button: the largest size that fits, sharp, on a laptop, a desktop " +
     "and a phone", async ({ open }) => {
    const title = runnerScreens("", 10);
    for (const [options, what, side] of [[laptop, "1366x768", "side-by-side"],
                                         [desktop, "1920x1080", "side-by-side"],
                                         [phone, "phone", "stacked"]]) {
        const page = await open(options, `?clock=${clock}&scale=fit`);
        await waitForScreens(page, title, `the title fitted on a ${what}`);
        const fitted = await page.evaluate(() => [window.zqPage.pixelsPerDsPixel,
                                                  window.zqPage.arrangement]);
        if (fitted[1] !== side || Number.isInteger(fitted[0]))
            throw new Error(`on a ${what} the fit is ${JSON.stringify(fitted)}, not a ` +
                            `fractional size ${side}`);
        let last = null;
        const deadline = Date.now() + pictureDeadlineMs;
        for (;;) {
            last = await screensReadBack(page, title);
            let differing = 0;
            for (let i = 0; i < last.screens.length; i += 4)
                if (last.screens.compare(title, i, i + 3, i, i + 3) !== 0)
                    ++differing;
            if (differing === 0)
                break;
            if (Date.now() > deadline) {
                const file = path.join(workDir, `fit-${what}.png`);
                fs.writeFileSync(file, await page.screenshot());
                throw new Error(`on a ${what} the fitted screens read back differ from the ` +
                                `runner's in ${differing} pixels (${JSON.stringify(last.placed)};` +
                                ` the page is in ${file})`);
            }
            await page.waitForTimeout(100);
        }
        // One side of the box is filled: the picture is as large as it can be.
        const filled = await page.evaluate(() => {
            const picture = document.getElementById("picture").getBoundingClientRect();
            const box = document.getElementById("screens").getBoundingClientRect();
            return Math.abs(picture.width - box.width) < 1 || Math.abs(picture.height - box.height) < 1;
        });
        if (!filled)
            throw new Error(`on a ${what} the fitted picture fills neither side of its box`);
        await page.click("#scale");
        await waitFor(page, () => window.zqPage.scale === "whole" &&
                                  Number.isInteger(window.zqPage.pixelsPerDsPixel), undefined,
                      `the Scale button goes back to whole numbers on a ${what}`);
        await waitForScreens(page, title, `the title at a whole scale on a ${what}`);
    }
});

test("where_am_i_shown",
     "W's whole answer is shown beside the live region until the next key", async ({ open }) => {
    for (const [options, what] of [[desktop, "desktop"], [phone, "phone"]]) {
        const page = await open(options, `?clock=${clock}`);
        await waitForScreens(page, runnerScreens("", 10), `title screen on a ${what}`);
        await page.keyboard.press("Enter");
        await waitForScreens(page, runnerScreens("start", 8), `the first field on a ${what}`);
        await page.keyboard.press("w");
        await waitFor(page, () => window.zqPage.answerShown !== null, undefined,
                      `W shows its answer on a ${what}`);
        const seen = await page.evaluate(() => {
            const box = document.getElementById("answer");
            const text = document.getElementById("answer-text");
            const shown = box.getBoundingClientRect();
            const line = text.getBoundingClientRect();
            return { text: text.textContent, told: window.zqPage.told.at(-1),
                     inView: shown.top >= 0 && shown.bottom <= innerHeight && shown.left >= 0 &&
                             shown.right <= innerWidth,
                     whole: line.height > 0 && text.scrollWidth <= text.clientWidth &&
                            (box.scrollHeight <= box.clientHeight ||
                             getComputedStyle(box).overflowY === "auto"),
                     lines: Math.round(line.height / parseFloat(getComputedStyle(text).lineHeight)) };
        });
        if (!/^Robot at column \d+, row \d+\. Untouched: .*\.$/.test(seen.text) ||
            seen.text !== seen.told)
            throw new Error(`on a ${what} the answer shown is not the one told: ` +
                            JSON.stringify(seen));
        if (!seen.inView || !seen.whole)
            throw new Error(`on a ${what} the answer is not in view whole: ${JSON.stringify(seen)}`);
        await page.keyboard.press("ArrowLeft");
        await waitFor(page, () => window.zqPage.answerShown === null &&
                                  document.getElementById("answer").hidden, undefined,
                      `the next key closes the answer on a ${what}`);
        await waitForScreens(page, runnerScreens("start wait 4 left", 8),
                             `the step the key took on a ${what}`);
    }
});
test("field_review",
     "R reviews the field cell by cell, told and framed, while the robot stays; F lists its rows",
     async ({ open }) => {
    const page = await open(desktop, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await page.keyboard.press("Enter");
    const field = runnerScreens("start", 8);
    await waitForScreens(page, field, "the first field");
    const state = JSON.parse(spawnSync(runner, ["--clock", clock, "--keys", "start wait 8",
                                                "--state"], { encoding: "utf8" }).stdout);
    const robot = state.robot;
    const thing = [state.kitten, ...state.items].sort((a, b) =>
        Math.max(Math.abs(a.x - robot.x), Math.abs(a.y - robot.y)) -
        Math.max(Math.abs(b.x - robot.x), Math.abs(b.y - robot.y)) || a.y - b.y || a.x - b.x)[0];
    const at = async ([column, row], what) => {
        await waitFor(page, ([c, r]) => JSON.stringify(window.zqPage.reviewCell) ===
                                        JSON.stringify([c, r]), [column, row], what);
        // The frame stands over the cell of the upper screen, a DS pixel outside it.
        const placed = await page.evaluate(() => {
            const canvas = document.getElementById("upper").getBoundingClientRect();
            const frame = document.getElementById("review-cursor").getBoundingClientRect();
            const pixel = canvas.width / 256;
            return { x: (frame.left - canvas.left) / pixel, y: (frame.top - canvas.top) / pixel,
                     width: frame.width / pixel, told: window.zqPage.told.at(-1),
                     shown: document.getElementById("answer-text").textContent };
        });
        if (Math.abs(placed.x - (column * 8 - 1)) > 0.5 ||
            Math.abs(placed.y - (row * 8 + 7)) > 0.5 || Math.abs(placed.width - 9) > 0.5)
            throw new Error(`${what}: the frame is at ${JSON.stringify(placed)}`);
        if (placed.shown !== placed.told)
            throw new Error(`${what}: shown ${placed.shown}, told ${placed.told}`);
        return placed.told;
    };
    await page.keyboard.press("r");
    const started = await at([robot.x, robot.y], "R starts the review at the robot");
    if (!started.startsWith("Review:") ||
        !started.endsWith(`Robot, column ${robot.x + 1}, row ${robot.y + 1}.`))
        throw new Error(`R told ${started}`);
    const dx = thing.x - robot.x;
    const dy = thing.y - robot.y;
    for (const key of [...Array(Math.abs(dx)).fill(dx > 0 ? "ArrowRight" : "ArrowLeft"),
                       ...Array(Math.abs(dy)).fill(dy > 0 ? "ArrowDown" : "ArrowUp")])
        await page.keyboard.press(key);
    const told = await at([thing.x, thing.y], "the arrows take the cursor to the nearest thing");
    const glyph = `'${String.fromCharCode(thing.glyph)}'`;
    if (!told.startsWith(glyph) ||
        !told.endsWith(`, untouched, column ${thing.x + 1}, row ${thing.y + 1}.`))
        throw new Error(`at the nearest thing the review told ${told}`);
    await waitForScreens(page, field, "the field with the robot where it was");
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.zqPage.reviewCell === null &&
                              document.getElementById("review-cursor").hidden &&
                              window.zqPage.told.at(-1) === "Review ended.", undefined,
                  "Esc ends the review");
    await page.keyboard.press("f");
    const upper = spawnSync(runner, ["--clock", clock, "--keys", "start wait 8", "--text"],
                            { encoding: "utf8" }).stdout.split("\n").slice(1, 25);
    const rows = upper.slice(1, 24).map((line, index) =>
        `Row ${String(index + 1).padStart(2)}: ${line}`.trimEnd());
    await waitFor(page, () => window.zqPage.fieldRows !== null &&
                              window.zqPage.told.at(-1) ===
                              "The field's 23 rows are listed under the screens.", undefined,
                  "F shows the rows and says so");
    const shown = await page.evaluate(() => ({
        items: [...document.querySelectorAll("#field-rows li")].map((item) => item.textContent),
        visible: document.getElementById("field-rows").getBoundingClientRect().height > 0,
        pressed: document.getElementById("show-field").getAttribute("aria-pressed"),
    }));
    if (JSON.stringify(shown.items) !== JSON.stringify(rows) || !shown.visible ||
        shown.pressed !== "true")
        throw new Error(`F shows ${JSON.stringify(shown)}, not the rows ${JSON.stringify(rows)}`);
    await page.keyboard.press("f");
    await waitFor(page, () => document.getElementById("field-rows").hidden &&
                              window.zqPage.fieldRows === null &&
                              window.zqPage.told.at(-1) === "The field's rows are hidden.",
                  undefined, "F again hides them and says so");
    // The Field rows button shows them too, once the screens have their place again (they
    // are placed a frame after the page's layout changes).
    await waitFor(page, () => {
        const button = document.getElementById("show-field");
        const box = button.getBoundingClientRect();
        return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) ===
               button;
    }, undefined, "the Field rows button in view");
    await page.click("#show-field");
    await waitFor(page, () => window.zqPage.fieldRows !== null && window.zqPage.fieldRows.length ===
                              23, undefined, "the Field rows button shows them");
    const violations = await axeViolations(page);
    if (violations.length)
        throw new Error(`axe with the field's rows shown: ${violations.join("; ")}`);
    await page.screenshot({ path: path.join(workDir, "field-rows.png") });
    const file = path.join(workDir, "review.keys");
    const text = await downloadRecording(page, () => page.keyboard.press("d"), file);
    const holds = text.split("\n").filter((line) => line.startsWith("hold "));
    if (holds.length !== 1 || !holds[0].startsWith("hold start "))
        throw new Error(`the recording made while reviewing holds ${JSON.stringify(holds)}`);
    const replayed = JSON.parse(spawnSync(runner, ["--keys", `@${file}`, "--state"],
                                          { encoding: "utf8" }).stdout).robot;
    if (replayed.x !== robot.x || replayed.y !== robot.y)
        throw new Error(`the runner replays the robot to ${replayed.x},${replayed.y}`);
}, { engines: everyEngine });
test("error_watch",
     "the test sees the page's errors: one thrown, a promise rejected, console.error",
     async ({ open, errors }) => {
    const page = await open(desktop, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    await page.evaluate(() => {
        setTimeout(() => { throw new Error("thrown for the test"); }, 0);
        Promise.reject(new Error("rejected for the test"));
        console.error("told for the test");
    });
    const kinds = ["thrown", "rejected", "told"];
    const missing = () => kinds.filter((kind) => !errors.some((text) =>
        text.includes(`${kind} for the test`)));
    for (const deadline = Date.now() + 5000; missing().length && Date.now() < deadline;)
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
    if (missing().length)
        throw new Error(`errors the test did not see: ${missing().join(", ")} (saw ` +
                        `${JSON.stringify(errors)})`);
    errors.splice(0);
}, { engines: everyEngine });

test("offline_server_gone",
     "after a first visit the page opens and plays with its server gone",
     async ({ open, serve, errors }) => {
    const server = await serve(site);
    const page = await open(desktop, `?clock=${clock}`, server.url);
    await waitForScreens(page, runnerScreens("", 10), "title screen, first visit");
    await waitFor(page, () => navigator.serviceWorker.controller !== null, undefined,
                  "the service worker takes the page");
    server.close();
    await page.reload();
    await waitForScreens(page, runnerScreens("", 10), "title screen, the server gone");
    await page.keyboard.press("Enter");
    await waitForScreens(page, runnerScreens("start", 8), "first field, the server gone");
    // The browser's look for a new build's worker finds no server, as it should.
    errors.splice(0, errors.length, ...errors.filter((text) => !/service-worker\.js/.test(text)));
}, { engines: everyEngine });

// The keys of the game's table as a player presses them, by Playwright's name of the place,
// and the key and code each engine's driver sends for them where these are not the name and
// its value: Firefox sends Enter from NumpadEnter's place, as its WebDriver tables have it.
const pressedKeys = [["ArrowUp", "ArrowUp"], ["ArrowDown", "ArrowDown"],
                     ["ArrowLeft", "ArrowLeft"], ["ArrowRight", "ArrowRight"], ["Enter", "Enter"],
                     ["Space", " "], ["KeyX", "x"], ["KeyZ", "z"], ["KeyA", "a"], ["KeyS", "s"],
                     ["Backspace", "Backspace"]];
const keysSentOtherwise = { chromium: {}, firefox: { Enter: ["Enter", "NumpadEnter"] },
                            webkitgtk: {} };

test("key_codes",
     "each engine sends its table's key and code; every pair, and a key with no code, is its DS key",
     async ({ open, engine }) => {
    const page = await open(desktop, `?clock=${clock}&repeat=0`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const { keyboard } = await page.evaluate(() => window.zqPage.facts);
    // After the page's own listener: the key and code, and the DS keys they hold.
    await page.evaluate(() => {
        window.keysSent = [];
        window.addEventListener("keydown", (event) =>
            window.keysSent.push([event.key, event.code, window.zqPage.keysHeld]));
    });
    const problems = [];
    for (const [name, value] of pressedKeys) {
        await page.keyboard.down(name);
        await waitFor(page, () => window.keysSent.length > 0, undefined, `${name} sent`);
        const [[key, code, held]] = await page.evaluate(() => window.keysSent.splice(0));
        await page.keyboard.up(name);
        const [wantKey, wantCode] = keysSentOtherwise[engine][name] || [value, name];
        if (key !== wantKey || code !== wantCode)
            problems.push(`${name} sent key ${JSON.stringify(key)} code ${code}, not ` +
                          `${JSON.stringify(wantKey)} ${wantCode}`);
        if (held !== keyboard[name])
            problems.push(`${name} (code ${code}) held DS keys ${held}, not ${keyboard[name]}`);
    }
    // The same keys with no code said, and keys whose value is another place's letter (a
    // French keyboard's A types q): the place counts wherever it is said.
    const given = [...pressedKeys.flatMap(([name, value]) => [
        [name, { key: value, code: "" }], [name, { key: value, code: "Unidentified" }]]),
                   ["KeyA", { key: "q", code: "KeyA" }], ["KeyQ", { key: "a", code: "KeyQ" }]];
    const held = await page.evaluate((events) => events.map((init) => {
        window.dispatchEvent(new KeyboardEvent("keydown", { ...init, bubbles: true }));
        const keys = window.zqPage.keysHeld;
        window.dispatchEvent(new KeyboardEvent("keyup", { ...init, bubbles: true }));
        return keys;
    }), given.map(([, init]) => init));
    given.forEach(([name, init], at) => {
        const want = keyboard[name] || 0;
        if (held[at] !== want)
            problems.push(`key ${JSON.stringify(init.key)} code "${init.code}" held ${held[at]}, ` +
                          `not ${want}`);
    });
    if (problems.length)
        throw new Error(problems.join("; "));
}, { engines: everyEngine });

test("touch_key_list",
     "a touch screen's Tab reaches the key list's button, and a key pressed shows the keys' help",
     async ({ open }) => {
    const page = await open(phone, `?clock=${clock}`);
    await waitForScreens(page, runnerScreens("", 10), "title screen");
    const shown = () => page.evaluate(() => ({
        focused: document.activeElement.id,
        button: document.getElementById("show-keys").getBoundingClientRect().width,
        help: getComputedStyle(document.querySelector("span.keys-help")).display,
        touch: document.documentElement.classList.contains("touch"),
    }));
    const before = await shown();
    if (!before.touch || before.help !== "none" || before.button > 1)
        throw new Error(`before a key, the keyboard's help is shown: ${JSON.stringify(before)}`);
    let now = before;
    for (let tabs = 0; tabs < 12 && now.focused !== "show-keys"; ++tabs) {
        await page.keyboard.press("Tab");
        now = await shown();
    }
    if (now.focused !== "show-keys" || now.help === "none" || now.button <= 1)
        throw new Error(`Tab does not reach a shown key list button: ${JSON.stringify(now)}`);
    await page.keyboard.press("Enter");
    await waitFor(page, () => document.getElementById("key-list").open, undefined,
                  "Enter on All keys opens the list");
    await page.keyboard.press("Escape");
    await waitFor(page, () => !document.getElementById("key-list").open, undefined,
                  "Esc closes the key list");
}, { engines: ["chromium", "firefox"] });

test("file_notice",
     "opened from the disk, the page says to serve it, with no error", async ({ open, errors }) => {
    const page = await open(desktop, `file://${path.resolve(site)}/index.html`);
    await waitFor(page, () => /python3 -m http\.server/.test(document.getElementById("status")
                                                                  .textContent),
                  undefined, "the status says how to serve the page");
    await page.waitForTimeout(500);
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    if (errors.length)
        throw new Error(`opened from the disk: ${errors.join(" | ")} (status: ${status})`);
}, { engines: everyEngine });

main();
