// The web page's CPU in a browser engine (headless Chromium by default; --engine firefox or
// webkitgtk, as the page test drives them), every process of the browser counted (browser,
// renderer, GPU, utilities; not the X server WebKitGTK is shown on), the whole browser pinned
// to one core: on the title screen
// waiting, on the field waiting (no key), and walking (an arrow key held, turned every
// second). Each named site is measured in turn, round after round, so that two builds are
// compared side by side under the same load; each figure is min-median-max over the rounds.
// bench/web/floor, named as a site, is the least a page doing the same visible work costs.
// Printed, never asserted. Run by measure-page-cpu, which builds the site and installs
// the drivers.
// usage: node page_cpu.js [--engine E] [--core N] [--rounds N] [--seconds N] NAME=SITE_FOLDER...
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { serveFolder } = require("../../tests/frontends/web/static_server");
const { engines, pageHooksElement } = require("../../tests/frontends/web/page_engines");

function parseArguments(argv) {
    const options = { core: os.cpus().length - 1, rounds: 5, seconds: 10, sites: [],
                      engine: "chromium" };
    for (let i = 0; i < argv.length; ++i) {
        const flag = argv[i];
        if (flag === "--engine") {
            options.engine = argv[++i];
            if (!Object.keys(engines).includes(options.engine))
                throw new Error(`--engine is one of ${Object.keys(engines).join(", ")}`);
        } else if (["--core", "--rounds", "--seconds"].includes(flag)) {
            const value = Number(argv[++i]);
            if (!Number.isInteger(value) || value < 0)
                throw new Error(`${flag} needs a whole number`);
            options[flag.slice(2)] = value;
        } else if (/^[^=]+=/.test(flag)) {
            const at = flag.indexOf("=");
            options.sites.push({ name: flag.slice(0, at), folder: path.resolve(flag.slice(at + 1)) });
        } else {
            throw new Error(`unknown argument ${flag}`);
        }
    }
    if (options.sites.length === 0)
        throw new Error("usage: page_cpu.js [--engine E] [--core N] [--rounds N] [--seconds N] " +
                        "NAME=SITE...");
    return options;
}

// The processes descended from `root`, not `root` itself: this script, which drives the
// browser and serves the site from another core, is no part of what the page costs.
function descendantsOf(root) {
    const parents = new Map();
    for (const entry of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(entry))
            continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
            parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
        } catch {
            // gone meanwhile
        }
    }
    const found = [];
    for (const pid of parents.keys()) {
        let ancestor = pid;
        while (ancestor && ancestor !== root)
            ancestor = parents.get(ancestor);
        if (ancestor === root && pid !== root)
            found.push(pid);
    }
    return found;
}

// Nanoseconds on a CPU so far, by the given processes (and threads ended meanwhile, which the
// kernel adds to their process).
function cpuNanoseconds(pids) {
    let total = 0;
    for (const pid of pids) {
        try {
            // utime + stime + the children waited for, in clock ticks, would be coarse: the
            // threads' run time in nanoseconds is summed instead.
            for (const task of fs.readdirSync(`/proc/${pid}/task`))
                total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8")
                                    .split(" ")[0]);
        } catch {
            // gone meanwhile
        }
    }
    return total;
}

// Processes may come and go during a sample (a utility process): those alive at either end
// are counted, each from what it had spent at the start (0 if it started meanwhile).
async function cpuShare(seconds, during) {
    const startPids = browserProcesses();
    const spentAtStart = new Map(startPids.map((pid) => [pid, cpuNanoseconds([pid])]));
    const start = process.hrtime.bigint();
    await during(seconds * 1000);
    const elapsed = Number(process.hrtime.bigint() - start);
    let spent = 0;
    for (const pid of new Set([...startPids, ...browserProcesses()]))
        spent += Math.max(0, cpuNanoseconds([pid]) - (spentAtStart.get(pid) ?? 0));
    return (spent / elapsed) * 100;
}

// Walks the robot to and fro, holding an arrow key, turning every second.
async function walk(page, milliseconds) {
    for (let spent = 0; spent < milliseconds; spent += 1000) {
        const key = (spent / 1000) % 2 ? "ArrowLeft" : "ArrowRight";
        await page.keyboard.down(key);
        await page.waitForTimeout(1000);
        await page.keyboard.up(key);
    }
}

// Every process this one started, and theirs, on the given core, but the X server.
function pinBrowser(core) {
    for (const pid of descendantsOf(process.pid)) {
        try {
            if (fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "Xvfb")
                continue;
            execFileSync("taskset", ["-a", "-p", "-c", String(core), String(pid)],
                         { stdio: "ignore" });
        } catch {
            // gone meanwhile
        }
    }
}

// The browser's processes: all this one started, but the X server.
function browserProcesses() {
    return descendantsOf(process.pid).filter((pid) => {
        try {
            return fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim() !== "Xvfb";
        } catch {
            return false;
        }
    });
}

// One round for one site: a fresh browser, pinned, the three scenes in turn.
async function measureSite(site, options) {
    const browser = await engines[options.engine](os.tmpdir());
    const intoPages = browser.watchErrorsInPages ? pageHooksElement(true) : "";
    const server = await serveFolder(site.folder, { intoPages });
    const figures = {};
    try {
        const { page, close } = await browser.open({ viewport: { width: 1280, height: 720 } },
                                                    server.url + "?clock=12:34:56", []);
        pinBrowser(options.core);
        await page.waitForFunction(() => window.zqPage.firstFrameAt !== null, undefined,
                                   { timeout: 30000 });
        // The load's own work (the service worker keeping the files, the WebAssembly's
        // optimising compile) is over before the title is measured: it is not the title's.
        await page.evaluate(() => Promise.race([navigator.serviceWorker?.ready,
                                                new Promise((resolve) => setTimeout(resolve, 10000))])
            .then(() => true));
        await page.waitForTimeout(6000);
        pinBrowser(options.core);
        const settle = () => page.waitForTimeout(2000);
        const still = (ms) => page.waitForTimeout(ms);
        figures["idle title"] = await cpuShare(options.seconds, still);
        await page.keyboard.press("Enter");
        await settle();
        figures["idle field"] = await cpuShare(options.seconds, still);
        figures["walking"] = await cpuShare(options.seconds, (ms) => walk(page, ms));
        await close();
    } finally {
        await browser.close();
        server.close();
    }
    return figures;
}

function summary(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const median = sorted.length % 2 ? sorted[sorted.length >> 1]
                                     : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
    return `${sorted[0].toFixed(2)} - ${median.toFixed(2)} - ${sorted.at(-1).toFixed(2)} %`;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    // The browser and all it starts run on one core; this script (the driver, the file
    // server) and the X server elsewhere.
    const others = os.cpus().map((_, i) => i).filter((i) => i !== options.core);
    if (others.length > 0)
        execFileSync("taskset", ["-a", "-p", "-c", others.join(","), String(process.pid)],
                     { stdio: "ignore" });
    console.log(`CPU of every ${options.engine} process, % of core ${options.core} (min - median - max ` +
                `over ${options.rounds} rounds of ${options.seconds} s each):`);
    const results = new Map(options.sites.map((site) => [site.name, {}]));
    for (let round = 0; round < options.rounds; ++round) {
        for (const site of options.sites) {
            const figures = await measureSite(site, options);
            for (const [scene, share] of Object.entries(figures))
                (results.get(site.name)[scene] ??= []).push(share);
        }
    }
    for (const site of options.sites)
        for (const [scene, shares] of Object.entries(results.get(site.name)))
            console.log(`${site.name}, ${scene}: ${summary(shares)} ` +
                        `(${shares.map((s) => s.toFixed(2)).join(", ")})`);
}

main().catch((error) => {
    console.error(error.message);
    process.exit(1);
});
