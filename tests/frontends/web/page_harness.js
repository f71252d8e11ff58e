// What the page's end-to-end tests share: cases registered by name, one or several run in a
// browser engine (page_engines.js) against the site served on 127.0.0.1, each page's console
// watched, and the result printed as "N passed, N failed". Each case is its own CTest, so that
// one failure hides no other: web_page.CASE in Chromium, web_page.ENGINE.CASE in the others.
// usage: node TEST.js --list
//        node TEST.js [--engine ENGINE] SITE_DIR HEADLESS_RUNNER WORK_DIR [CASE...]
// With one case named, WORK_DIR/[ENGINE/]CASE is its folder for what it writes, so that cases
// run side by side never share a file.
"use strict";

const fs = require("fs");
const path = require("path");
const { serveFolder } = require("./static_server");
const { engines, pageHooksElement } = require("./page_engines");

const cases = [];
const everyEngine = Object.keys(engines);

// A case: `name` is its CTest name after "web_page.", `title` what it shows; `engines` those it
// runs in (Chromium alone unless named).
function test(name, title, body, { engines: runIn = ["chromium"] } = {}) {
    if (!/^[a-z0-9_.]+$/.test(name) || cases.some((c) => c.name === name))
        throw new Error(`test(NAME, TITLE, BODY): the name ${name} is not a new one of a-z, 0-9, ` +
                        "_ and .");
    if (runIn.some((engine) => !everyEngine.includes(engine)))
        throw new Error(`${name}: no engine among ${runIn}`);
    cases.push({ name, title, body, engines: runIn });
}

function parseArguments(argv) {
    if (argv[0] === "--list")
        return { list: true };
    let engine = "chromium";
    if (argv[0] === "--engine") {
        engine = argv[1];
        argv = argv.slice(2);
    }
    const [site, runner, work, ...names] = argv;
    if (!site || !runner || !work || !everyEngine.includes(engine))
        throw new Error("usage: TEST.js --list | TEST.js [--engine chromium|firefox|webkitgtk] " +
                        "SITE_DIR HEADLESS_RUNNER WORK_DIR [CASE...]");
    const engineWork = engine === "chromium" ? work : path.join(work, engine);
    const workDir = names.length === 1 ? path.join(engineWork, names[0]) : engineWork;
    return { engine, site, runner, workDir, names };
}

const settings = parseArguments(process.argv.slice(2));

// The site as a folder on the disk, for file: addresses; with the hooks in its page where the
// engine needs them to see errors and downloads.
function siteOnDisk(address, browser) {
    if (!browser.watchErrorsInPages)
        return address;
    const copy = path.join(settings.workDir, "site-on-disk");
    fs.rmSync(copy, { recursive: true, force: true });
    fs.cpSync(settings.site, copy, { recursive: true });
    const index = path.join(copy, "index.html");
    fs.writeFileSync(index, fs.readFileSync(index, "utf8")
        .replace("<head>", `<head>${pageHooksElement(true)}`));
    return address.replace(`file://${path.resolve(settings.site)}/`, `file://${copy}/`);
}

async function runCase({ name, title, body }, browser, server) {
    const errors = [];
    const opened = [];
    const servers = [];
    const serve = async (folder) => {
        const extra = await serveFolder(folder, server.options);
        servers.push(extra);
        return extra;
    };
    const open = async (options, query, address = server.url) => {
        const at = query.startsWith("file:") ? siteOnDisk(query, browser) : address + query;
        const { page, close } = await browser.open(options, at, errors);
        opened.push(close);
        return page;
    };
    // Closing a page also brings in the last of what it kept of its errors.
    const closeAll = async () => {
        for (const close of opened.splice(0))
            await close();
    };
    const started = Date.now();
    try {
        await body({ open, serve, errors, engine: settings.engine });
        await closeAll();
        console.log(`# ${name} ran in ${Date.now() - started} ms`);
        if (errors.length)
            throw new Error(`console errors: ${errors.join(" | ")}`);
        console.log(`ok - ${name}: ${title}`);
        return true;
    } catch (error) {
        console.log(`FAIL - ${name}: ${title}: ${error.message}`);
        return false;
    } finally {
        await closeAll().catch(() => {});
        for (const extra of servers)
            extra.close();
    }
}

async function runCases() {
    const unknown = settings.names.filter((name) => !cases.some((c) => c.name === name));
    if (unknown.length)
        throw new Error(`no such case: ${unknown.join(" ")} (--list names them)`);
    const inEngine = cases.filter((c) => c.engines.includes(settings.engine));
    const chosen = settings.names.length ? inEngine.filter((c) => settings.names.includes(c.name))
                                         : inEngine;
    if (chosen.length < settings.names.length)
        throw new Error(`not a case for ${settings.engine}: ${settings.names.join(" ")}`);
    fs.mkdirSync(settings.workDir, { recursive: true });
    const browser = await engines[settings.engine](settings.workDir);
    console.log(`# ${settings.engine} started in ${browser.startMs} ms`);
    const options = { intoPages: browser.watchErrorsInPages ? pageHooksElement(true) : "" };
    const server = await serveFolder(settings.site, options);
    server.options = options;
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
        for (const { name, engines: runIn } of cases)
            console.log(`${name} ${runIn.join(" ")}`);
        return;
    }
    runCases().then((status) => process.exit(status), (error) => {
        console.log(`FAIL - the test could not run: ${error.stack}`);
        console.log("0 passed, 1 failed");
        process.exit(1);
    });
}

module.exports = { test, settings, main, everyEngine };
