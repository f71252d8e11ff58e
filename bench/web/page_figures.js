// Figures of the web page in the system's headless Chromium: download sizes (as sent, gzipped
// and brotli-compressed), time to the first frame (on the loopback and at 50 and 150 ms round
// trips), the emulated frame rate, and the browser's CPU (all of its processes, and the page's
// renderer with the GPU process) while the title screen waits and in play.
// Printed, never asserted. Run by measure-page, which builds the site and installs
// playwright-core.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { chromium } = require("playwright-core");
const { serveFolder } = require("../../tests/frontends/web/static_server");

const site = process.argv[2];
const clockTicksPerSecond = 100; // USER_HZ on Linux
const sampleSeconds = 10;
const loads = 5;

function sizes() {
    const total = [0, 0, 0];
    for (const name of fs.readdirSync(site).sort()) {
        const bytes = fs.readFileSync(path.join(site, name));
        const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
        const brotli = zlib.brotliCompressSync(bytes, {
            params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
        console.log(`${name}: ${bytes.length} bytes, ${gzipped} gzipped, ${brotli} brotli`);
        for (const [index, size] of [bytes.length, gzipped, brotli].entries())
            total[index] += size;
    }
    console.log(`the whole site: ${total[0]} bytes, ${total[1]} gzipped, ${total[2]} brotli`);
}

// Navigation to the first frame with every request `latency` ms late, as on a link of that
// round trip (Chromium's own network emulation): the chain of requests the page needs shows.
async function firstFrameAt(browser, url, latency) {
    const times = [];
    for (let i = 0; i < loads; ++i) {
        const context = await browser.newContext();
        const page = await context.newPage();
        if (latency > 0) {
            const session = await context.newCDPSession(page);
            await session.send("Network.enable");
            await session.send("Network.emulateNetworkConditions", {
                offline: false, latency, downloadThroughput: -1, uploadThroughput: -1 });
        }
        await page.goto(url);
        await page.waitForFunction(() => window.zqPage.firstFrameAt !== null);
        times.push(await page.evaluate(() => window.zqPage.firstFrameAt));
        await context.close();
    }
    times.sort((a, b) => a - b);
    return `median ${times[loads >> 1].toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(", ")})`;
}

// CPU ticks spent so far by every process descended from this one (the browser's): all of
// them, and the renderers and GPU process alone.
function browserTicks() {
    const parents = new Map();
    const ticks = new Map();
    const kinds = new Map();
    for (const entry of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(entry))
            continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
        } catch {
            continue; // gone meanwhile
        }
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        parents.set(Number(entry), Number(fields[1]));
        ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
        let command = "";
        try {
            command = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
        } catch {
            // gone meanwhile
        }
        kinds.set(Number(entry), /--type=(renderer|gpu-process)/.test(command) ? "page" : "other");
    }
    const total = { all: 0, page: 0 };
    for (const [pid, spent] of ticks) {
        let ancestor = parents.get(pid);
        while (ancestor && ancestor !== process.pid)
            ancestor = parents.get(ancestor);
        if (ancestor !== process.pid)
            continue;
        total.all += spent;
        if (kinds.get(pid) === "page")
            total.page += spent;
    }
    return total;
}

// `during`, if given, plays while the sample is taken.
async function cpuShare(page, what, during) {
    await page.waitForTimeout(2000);
    const before = browserTicks();
    const mark = () => page.evaluate(() => [window.zqPage?.framesCompleted() ?? 0,
                                            performance.now()]);
    const [frames0, time0] = await mark();
    const start = Date.now();
    if (during)
        await during(sampleSeconds * 1000);
    else
        await page.waitForTimeout(sampleSeconds * 1000);
    const seconds = (Date.now() - start) / 1000;
    const after = browserTicks();
    const [frames1, time1] = await mark();
    const frames = frames1 - frames0;
    const share = (kind) => ((after[kind] - before[kind]) / clockTicksPerSecond / seconds * 100)
                                .toFixed(1);
    console.log(`CPU of the browser's processes, ${what}: ${share("all")} % of a core ` +
                `(page and GPU process ${share("page")} %)` +
                // In play every frame runs at its animation frame; idle, in batches, which
                // the rate measured above counts from batch to batch.
                (during ? `, ${(frames / ((time1 - time0) / 1000)).toFixed(2)} emulated frames ` +
                          "a second" : ""));
}

// Walks the robot to and fro, a second each way, holding the arrow keys.
async function play(page, milliseconds) {
    await page.keyboard.press("Enter");
    for (let spent = 0; spent < milliseconds; spent += 1000) {
        const key = (spent / 1000) % 2 ? "ArrowLeft" : "ArrowRight";
        await page.keyboard.down(key);
        await page.waitForTimeout(1000);
        await page.keyboard.up(key);
    }
}

async function main() {
    sizes();
    const server = await serveFolder(site);
    const browser = await chromium.launch({
        executablePath: "/usr/bin/chromium",
        args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--no-first-run"],
    });
    try {
        const url = server.url + "?clock=12:34:56";
        console.log(`navigation to first frame: ${await firstFrameAt(browser, url, 0)}`);
        for (const latency of [50, 150])
            console.log(`navigation to first frame at a ${latency} ms round trip: ` +
                        await firstFrameAt(browser, url, latency));

        // Device pixels per DS pixel as the page lays the screens out.
        for (const [what, options] of [
            ["1920x1080 at DPR 1", { viewport: { width: 1920, height: 1080 } }],
            ["a phone, 390x844 at DPR 3", { viewport: { width: 390, height: 844 },
                                            deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
            ["a phone held sideways, 844x390 at DPR 3",
             { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true,
               hasTouch: true }],
        ]) {
            const sized = await browser.newContext(options);
            const page = await sized.newPage();
            await page.goto(server.url + "?clock=12:34:56");
            await page.waitForFunction(() => window.zqPage.firstFrameAt !== null);
            const scale = await page.evaluate(() => window.zqPage.pixelsPerDsPixel);
            console.log(`device pixels per DS pixel, ${what}: ${scale}`);
            await sized.close();
        }

        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto("about:blank");
        await cpuShare(page, "a blank page");
        await page.goto(server.url + "?clock=12:34:56");
        await page.waitForFunction(() => window.zqPage.firstFrameAt !== null);
        // Counted from one batch of frames to another: while the title waits the page runs
        // the frames due a few times a second, in one go.
        const rate = await page.evaluate(async (seconds) => {
            const batch = async () => {
                const before = window.zqPage.framesCompleted();
                while (window.zqPage.framesCompleted() === before)
                    await new Promise((resolve) => setTimeout(resolve, 1));
                return [window.zqPage.framesCompleted(), performance.now()];
            };
            const [frames0, time0] = await batch();
            await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
            const [frames1, time1] = await batch();
            return (frames1 - frames0) / ((time1 - time0) / 1000);
        }, sampleSeconds);
        console.log(`emulated frames a second over ${sampleSeconds} s: ${rate.toFixed(2)}`);
        await cpuShare(page, "the title screen waiting");
        await cpuShare(page, "in play (walking to and fro)", (ms) => play(page, ms));
        await context.close();
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((error) => {
    console.error(error.stack);
    process.exit(1);
});
