// The three browser engines the page is tested in, each behind the same small page interface
// (Playwright's names for what the cases use), so that one case runs unchanged in each:
// Chromium through playwright-core; Firefox ESR through puppeteer-core over WebDriver BiDi;
// WebKitGTK through selenium-webdriver and Debian's WebKitWebDriver, whose MiniBrowser runs on
// an X server of the test's own. Every browser is the system's: none is downloaded.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");

function findOnPath(program, packageName) {
    for (const folder of (process.env.PATH || "").split(":")) {
        const candidate = path.join(folder, program);
        if (fs.existsSync(candidate))
            return candidate;
    }
    throw new Error(`${program} is not on PATH (Debian package ${packageName})`);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sessionDeadlineMs = 60000;

// Run in the page before its own scripts: a file the page hands to the browser to download
// (a link with `download` clicked) is kept for the test instead, where a driver has no way to
// catch downloads; and, where `watchErrors`, the page's errors, unhandled rejections and
// console errors are kept for the test, where a driver cannot listen to the console.
function pageHooks(watchErrors) {
    window.zqTestDownloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
        if (!this.download)
            return click.call(this);
        const name = this.download;
        fetch(this.href).then((response) => response.text())
            .then((text) => window.zqTestDownloads.push({ name, text }));
    };
    if (!watchErrors)
        return;
    window.zqTestErrors = [];
    window.addEventListener("error", (event) => window.zqTestErrors.push(
        event.message || `failed: ${event.target && (event.target.src || event.target.href)}`),
                            true);
    window.addEventListener("unhandledrejection", (event) =>
        window.zqTestErrors.push(`unhandled rejection: ${event.reason}`));
    const consoleError = console.error;
    console.error = (...words) => {
        window.zqTestErrors.push(words.join(" "));
        consoleError.apply(console, words);
    };
}

// The hooks as a script element at the start of a page's head.
function pageHooksElement(watchErrors) {
    return `<script>(${pageHooks})(${watchErrors});</script>`;
}

// A download the page handed over, as Playwright's download event gives one: waits for the
// page's next one (they are taken in order, so none is missed between the action and the wait).
function keptDownloads(evaluate) {
    let taken = 0;
    return {
        reset() { taken = 0; },
        async next(timeoutMs) {
            const deadline = Date.now() + timeoutMs;
            for (;;) {
                const kept = await evaluate((at) => (window.zqTestDownloads || [])[at] || null, taken);
                if (kept) {
                    ++taken;
                    return { suggestedFilename: () => kept.name,
                             saveAs: async (file) => fs.writeFileSync(file, kept.text) };
                }
                if (Date.now() > deadline)
                    throw new Error("no download came");
                await pause(50);
            }
        },
    };
}

async function waitUntil(evaluate, condition, argument, timeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const value = await evaluate(condition, argument);
        if (value)
            return value;
        if (Date.now() > deadline)
            throw new Error(`Timeout ${timeout}ms exceeded waiting for ${condition}`);
        await pause(50);
    }
}

// Chromium through playwright-core: a fresh context (viewport, touch, storage) for each page.
async function launchChromium() {
    const { chromium } = require("playwright-core");
    const started = Date.now();
    const browser = await chromium.launch({
        executablePath: findOnPath("chromium", "chromium"),
        args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--no-first-run"],
    });
    return {
        startMs: Date.now() - started,
        async open(options, address, errors) {
            const context = await browser.newContext(options);
            const page = await context.newPage();
            page.on("console", (message) => {
                if (message.type() === "error")
                    errors.push(message.text());
            });
            page.on("pageerror", (error) => errors.push(error.message));
            page.on("requestfailed", (request) => errors.push(`failed: ${request.url()}`));
            await page.goto(address);
            return { page, close: () => context.close() };
        },
        close: () => browser.close(),
    };
}

// Playwright's key names as puppeteer's over BiDi, where they differ.
function firefoxKey(name) {
    return name === "Space" ? " " : name;
}

// Firefox ESR through puppeteer-core over WebDriver BiDi, headless. Touch is Firefox's own
// testing preferences, so a page with touch is opened in a second launch that has them.
async function launchFirefox() {
    const puppeteer = require("puppeteer-core");
    const executablePath = findOnPath("firefox-esr", "firefox-esr");
    const launch = (prefs) => puppeteer.launch({
        browser: "firefox", executablePath, headless: true,
        extraPrefsFirefox: { "browser.shell.checkDefaultBrowser": false, ...prefs },
    });
    const touchPrefs = { "dom.maxtouchpoints.testing.value": 5,
                         "ui.primaryPointerCapabilities": 1, // coarse, no hover
                         "ui.allPointerCapabilities": 1, "dom.w3c_touch_events.enabled": 1 };
    const started = Date.now();
    const browsers = { plain: await launch({}) };
    const startMs = Date.now() - started;
    return {
        startMs,
        async open(options, address, errors) {
            const touch = Boolean(options.hasTouch);
            if (touch && !browsers.touch)
                browsers.touch = await launch(touchPrefs);
            const context = await browsers[touch ? "touch" : "plain"].createBrowserContext();
            const raw = await context.newPage();
            raw.on("console", (message) => {
                if (message.type() === "error")
                    errors.push(message.text());
            });
            raw.on("pageerror", (error) => errors.push(error.message));
            raw.on("requestfailed", (request) => errors.push(`failed: ${request.url()}`));
            await raw.setViewport({ width: options.viewport.width, height: options.viewport.height,
                                    deviceScaleFactor: options.deviceScaleFactor || 1 });
            await raw.evaluateOnNewDocument(pageHooks, false);
            const evaluate = (fn, argument) => raw.evaluate(fn, argument);
            const downloads = keptDownloads(evaluate);
            const page = {
                evaluate,
                waitForFunction: (fn, argument, { timeout } = { timeout: 30000 }) =>
                    raw.waitForFunction(fn, { timeout, polling: 50 }, argument),
                waitForTimeout: pause,
                keyboard: { press: (name) => raw.keyboard.press(firefoxKey(name)),
                            down: (name) => raw.keyboard.down(firefoxKey(name)),
                            up: (name) => raw.keyboard.up(firefoxKey(name)) },
                mouse: raw.mouse,
                touchscreen: raw.touchscreen,
                click: (selector) => raw.click(selector),
                screenshot: (options) => raw.screenshot(options),
                addScriptTag: (options) => raw.addScriptTag(options),
                goto: async (url) => { downloads.reset(); await raw.goto(url); },
                reload: async () => { downloads.reset(); await raw.reload(); },
                url: () => raw.url(),
                waitForEvent: () => downloads.next(30000),
                locator: (selector) => ({
                    boundingBox: () => raw.$eval(selector, (element) =>
                        element.getBoundingClientRect().toJSON()),
                    innerText: () => raw.$eval(selector, (element) => element.innerText),
                }),
            };
            await page.goto(address);
            return { page, close: () => context.close() };
        },
        async close() {
            for (const browser of Object.values(browsers))
                await browser.close();
        },
    };
}

// An X server of the test's own on a free display; its number once it is ready. Never reset:
// by default the server resets when its last client leaves (a session's browser, xdotool), and
// a web process that meets the reset crashes, or its browser never comes up.
function startXvfb() {
    return new Promise((resolve, reject) => {
        const server = spawn(findOnPath("Xvfb", "xvfb"),
                             ["-displayfd", "3", "-screen", "0", "2560x1600x24", "-nolisten", "tcp",
                              "-noreset"],
                             { stdio: ["ignore", "ignore", "ignore", "pipe"] });
        let said = "";
        server.stdio[3].on("data", (data) => {
            said += data;
            if (said.endsWith("\n"))
                resolve({ display: `:${said.trim()}`, stop: () => server.kill() });
        });
        server.once("error", reject);
        server.once("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
    });
}

// A free TCP port on the loopback.
function freePort() {
    const net = require("net");
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.once("error", reject);
        probe.listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// WebKitGTK now and then (1 case run in 30 on a loaded machine) reports a ResizeObserver loop
// though the page's observer changes nothing while notifications are delivered (it only asks
// for the next frame, where the screens are refitted): an undelivered notification is then
// delivered in the next frame, as the standard has it, so nothing is lost. Counted, not an
// error of the page's.
let webKitLoopErrors = 0;
function webKitOwnLoopError(text) {
    if (text !== "ResizeObserver loop completed with undelivered notifications.")
        return false;
    console.log(`# WebKitGTK's ResizeObserver loop report, ${++webKitLoopErrors} so far`);
    return true;
}

// Playwright's key names as WebDriver's key values.
function webDriverKey(Key, name) {
    const named = { Enter: Key.ENTER, Escape: Key.ESCAPE, Tab: Key.TAB, Space: " ", F1: Key.F1,
                    ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT,
                    ArrowRight: Key.ARROW_RIGHT, Shift: Key.SHIFT, Backspace: Key.BACK_SPACE };
    if (Object.prototype.hasOwnProperty.call(named, name))
        return named[name];
    if (/^Key[A-Z]$/.test(name))
        return name.slice(3).toLowerCase();
    if ([...name].length === 1)
        return name;
    throw new Error(`no WebDriver key for ${name}`);
}

// WebKitGTK: Debian's WebKitWebDriver drives its MiniBrowser (--automation) on an X server of
// the test's own, a session for each page. MiniBrowser has the keyboard only while the X
// pointer is over its window, so the pointer is put there. There is no BiDi to listen to the
// console with: the test server puts the hooks in every page it serves, and each evaluation
// brings back what they kept. No touch; the window is at least 447 CSS pixels wide.
async function launchWebKitGtk(logFolder) {
    const { Builder, Key, By, Origin } = require("selenium-webdriver");
    const started = Date.now();
    const x = await startXvfb();
    const miniBrowser = ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                         "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser"]
        .find((file) => fs.existsSync(file));
    if (!miniBrowser)
        throw new Error("no MiniBrowser (Debian package webkit2gtk-driver)");
    const driverProgram = findOnPath("WebKitWebDriver", "webkit2gtk-driver");
    // A WebKitWebDriver takes one session at a time: each page has one of its own.
    // Painted on the web process's main thread, on the CPU: with its painting threads (on a
    // loaded machine, now and then) Skia fails to compile its own shaders ("integer is too
    // large: 255", "Unable to load module sksl_shared") and the web process crashes.
    const webKitPainting = { WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1",
                             WEBKIT_SKIA_CPU_PAINTING_THREADS: "0" };
    let sessions = 0;
    const newSession = async () => {
        const port = await freePort();
        // What the driver and its browser say, for a session that goes wrong.
        const log = path.join(logFolder, `webkitwebdriver-${++sessions}.log`);
        const server = spawn(driverProgram, [`--port=${port}`, "--host=127.0.0.1"],
                             { stdio: ["ignore", fs.openSync(log, "w"), fs.openSync(log, "a")],
                               env: { ...process.env, DISPLAY: x.display, ...webKitPainting } });
        const serverUrl = `http://127.0.0.1:${port}`;
        for (let waited = 0; ; waited += 50) {
            try {
                await fetch(`${serverUrl}/status`);
                break;
            } catch (error) {
                if (waited > 10000) {
                    server.kill();
                    throw new Error(`WebKitWebDriver did not start: ${error.message}`);
                }
                await pause(50);
            }
        }
        // WebKitWebDriver waits for ever for a browser that never comes up (seen once, under
        // a load of 40 on 15 cores): a deadline makes that a failure that says so.
        let timer;
        const deadline = new Promise((resolve, reject) => {
            timer = setTimeout(() => reject(new Error(
                `MiniBrowser did not start a WebDriver session in ${sessionDeadlineMs} ms ` +
                `(its log: ${log})`)),
                               sessionDeadlineMs);
        });
        const driver = await Promise.race([deadline, new Builder().usingServer(serverUrl)
            .withCapabilities({
                browserName: "MiniBrowser",
                "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
            }).build()]).finally(() => clearTimeout(timer)).catch((error) => {
            server.kill();
            throw error;
        });
        return { driver, quit: async () => {
            await driver.quit().catch(() => {});
            server.kill();
        } };
    };
    // The first session starts the browser's processes, as a first page in Chromium would.
    await (await newSession()).quit();
    const startMs = Date.now() - started;
    const pointerTo = (left, top) => new Promise((resolve) => {
        const move = spawn("xdotool", ["mousemove", String(left), String(top)],
                           { stdio: "ignore", env: { ...process.env, DISPLAY: x.display } });
        move.on("exit", resolve);
    });
    return {
        startMs,
        watchErrorsInPages: true,
        async open(options, address, errors) {
            if (options.hasTouch || options.isMobile)
                throw new Error("WebKitGTK has no touch screen nor a phone's viewport");
            const { driver, quit } = await newSession();
            // The viewport asked for: the window is that much larger than its page area.
            const { width, height } = options.viewport;
            await driver.manage().window().setRect({ x: 0, y: 0, width, height });
            const inner = await driver.executeScript("return [innerWidth, innerHeight]");
            await driver.manage().window().setRect({ x: 0, y: 0, width: 2 * width - inner[0],
                                                     height: 2 * height - inner[1] });
            await pointerTo(Math.floor(width / 2), Math.floor(height / 2));
            const evaluate = async (fn, argument) => {
                const outcome = await driver.executeAsyncScript(
                    `const done = arguments[arguments.length - 1];
                     const errors = () => (window.zqTestErrors || []).splice(0);
                     Promise.resolve().then(() => (${fn})(arguments[0])).then(
                         (value) => done({ value: value === undefined ? null : value,
                                           errors: errors() }),
                         (error) => done({ thrown: String(error), errors: errors() }));`,
                    argument === undefined ? null : argument);
                errors.push(...outcome.errors.filter((text) => !webKitOwnLoopError(text)));
                if (outcome.thrown !== undefined)
                    throw new Error(outcome.thrown);
                return outcome.value;
            };
            const downloads = keptDownloads(evaluate);
            const keys = (action, name) => {
                const parts = name.split("+").map((part) => webDriverKey(Key, part));
                let actions = driver.actions();
                if (action !== "up")
                    for (const part of parts)
                        actions = actions.keyDown(part);
                if (action !== "down")
                    for (const part of [...parts].reverse())
                        actions = actions.keyUp(part);
                return actions.perform();
            };
            const point = (left, top) => ({ x: Math.round(left), y: Math.round(top),
                                            origin: Origin.VIEWPORT });
            // Before a page is left, what its hooks kept.
            const leave = async (go) => {
                await evaluate(() => null).catch(() => {});
                downloads.reset();
                await go();
            };
            const page = {
                evaluate,
                waitForFunction: (fn, argument, { timeout } = { timeout: 30000 }) =>
                    waitUntil(evaluate, fn, argument, timeout),
                waitForTimeout: pause,
                keyboard: { press: (name) => keys("press", name), down: (name) => keys("down", name),
                            up: (name) => keys("up", name) },
                mouse: { click: (left, top) => driver.actions().move(point(left, top)).click()
                    .perform() },
                touchscreen: { tap: () => { throw new Error("WebKitGTK has no touch screen"); } },
                click: async (selector) => (await driver.findElement(By.css(selector))).click(),
                screenshot: async ({ path: file } = {}) => {
                    const shot = Buffer.from(await driver.takeScreenshot(), "base64");
                    if (file)
                        fs.writeFileSync(file, shot);
                    return shot;
                },
                addScriptTag: async ({ path: file }) => {
                    await driver.executeScript(fs.readFileSync(file, "utf8"));
                },
                goto: (url) => leave(() => driver.get(url)),
                reload: () => leave(() => driver.navigate().refresh()),
                url: () => driver.getCurrentUrl(),
                waitForEvent: () => downloads.next(30000),
                locator: (selector) => ({
                    boundingBox: () => evaluate((s) => document.querySelector(s)
                        .getBoundingClientRect().toJSON(), selector),
                    innerText: () => evaluate((s) => document.querySelector(s).innerText,
                                              selector),
                }),
            };
            await page.goto(address);
            return { page, close: () => leave(quit) };
        },
        async close() {
            x.stop();
        },
    };
}

const engines = { chromium: launchChromium, firefox: launchFirefox, webkitgtk: launchWebKitGtk };

module.exports = { engines, pageHooksElement };
