// What the page's end-to-end tests share: cases registered by name, one or several run in a
// browser against the site served on 127.0.0.1, each page's console watched, and the result
// printed as "N passed, N failed". Each case is its own CTest (web_page.NAME), so that one
// failure hides no other; a case is run alone by giving its name.
// usage: node TEST.js --list
//        node TEST.js SITE_DIR HEADLESS_RUNNER WORK_DIR [CASE...]
// With one case named, WORK_DIR/CASE is its folder for what it writes, so that cases run side
// by side never share a file.
"use strict";

const fs = require("fs");
const path = require("path");
const { serveFolder } = require("./static_server");

const cases = [];

// A case: `name` is its CTest name after "web_page.", `title` what it shows.
function test(name, title, body) {
    if (!/^[a-z0-9_.]+$/.test(name) || cases.some((c) => c.name === name))
        throw new Error(`test(NAME, TITLE, BODY): the name ${name} is not a new one of a-z, 0-9, ` +
                        "_ and .");
    cases.push({ name, title, body });
}

function parseArguments(argv) {
    if (argv[0] === "--list")
        return { list: true };
    const [site, runner, work, ...names] = argv;
    if (!site || !runner || !work)
        throw new Error("usage: TEST.js --list | TEST.js SITE_DIR HEADLESS_RUNNER WORK_DIR [CASE...]");
    const workDir = names.length === 1 ? path.join(work, names[0]) : work;
    return { site, runner, workDir, names };
}

const settings = parseArguments(process.argv.slice(2));

function findOnPath(program, packageName) {
    for (const folder of (process.env.PATH || "").split(":")) {
        const candidate = path.join(folder, program);
        if (fs.existsSync(candidate))
            return candidate;
    }
    throw new Error(`${program} is not on PATH (Debian package ${packageName})`);
}

// Chromium through playwright-core, which never downloads a browser: the system's is used.
async function launchChromium() {
    const { chromium } = require("playwright-core");
    const browser = await chromium.launch({
        executablePath: findOnPath("chromium", "chromium"),
        args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--no-first-run"],
    });
    return {
        // A page in a fresh context (viewport, touch, storage of its own), its console watched.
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

async function runCase({ name, title, body }, browser, server) {
    const errors = [];
    const opened = [];
    const servers = [];
    const serve = async (folder) => {
        const extra = await serveFolder(folder);
        servers.push(extra);
        return extra;
    };
    const open = async (options, query, address = server.url) => {
        const at = query.startsWith("file:") ? query : address + query;
        const { page, close } = await browser.open(options, at, errors);
        opened.push(close);
        return page;
    };
    try {
        await body({ open, serve, errors });
        if (errors.length)
            throw new Error(`console errors: ${errors.join(" | ")}`);
        console.log(`ok - ${name}: ${title}`);
        return true;
    } catch (error) {
        console.log(`FAIL - ${name}: ${title}: ${error.message}`);
        return false;
    } finally {
        for (const close of opened)
            await close();
        for (const extra of servers)
            extra.close();
    }
}

async function runCases() {
    const unknown = settings.names.filter((name) => !cases.some((c) => c.name === name));
    if (unknown.length)
        throw new Error(`no such case: ${unknown.join(" ")} (--list names them)`);
    const chosen = settings.names.length ? cases.filter((c) => settings.names.includes(c.name))
                                         : cases;
    fs.mkdirSync(settings.workDir, { recursive: true });
    const server = await serveFolder(settings.site);
    const browser = await launchChromium();
    let passed = 0;
    try {
        for (const chosenCase of chosen)
            passed += (await runCase(chosenCase, browser, server)) ? 1 : 0;
    } finally {
        await browser.close();
        server.close();
    }
    console.log(`${passed} passed, ${chosen.length - passed} failed`);
    return passed === chosen.length ? 0 : 1;
}

// Runs what the command line asks for, once every case is registered.
function main() {
    if (settings.list) {
        for (const { name } of cases)
            console.log(name);
        return;
    }
    runCases().then((status) => process.exit(status), (error) => {
        console.log(`FAIL - the test could not run: ${error.stack}`);
        console.log("0 passed, 1 failed");
        process.exit(1);
    });
}

module.exports = { test, settings, main };
