// Figures of the web page in the system's headless Chromium: download sizes, time to the first
// frame, the emulated frame rate, and the browser's CPU while the title screen waits.
// Printed, never asserted. Run by measure-page, which builds the site and installs
// playwright-core.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { chromium } = require("playwright-core");
const { serveFolder } = require("../../tests/web/static_server");

const site = process.argv[2];
const clockTicksPerSecond = 100; // USER_HZ on Linux
const sampleSeconds = 10;
const loads = 5;

function sizes() {
    for (const name of ["zovrantequimbles.wasm", "zovrantequimbles.js"]) {
        const bytes = fs.readFileSync(path.join(site, name));
        const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
        console.log(`${name}: ${bytes.length} bytes, ${gzipped} gzipped`);
    }
}

// CPU ticks spent so far by every process descended from this one (the browser's).
function browserTicks() {
    const parents = new Map();
    const ticks = new Map();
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
    }
    let total = 0;
    for (const [pid, spent] of ticks) {
        let ancestor = parents.get(pid);
        while (ancestor && ancestor !== process.pid)
            ancestor = parents.get(ancestor);
        if (ancestor === process.pid)
            total += spent;
    }
    return total;
}

async function cpuShare(page, what) {
    await page.waitForTimeout(2000);
    const before = browserTicks();
    const start = Date.now();
    await page.waitForTimeout(sampleSeconds * 1000);
    const share = (browserTicks() - before) / clockTicksPerSecond / ((Date.now() - start) / 1000);
    console.log(`CPU of the browser's processes, ${what}: ${(share * 100).toFixed(1)} % of a core`);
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
        const firstFrames = [];
        for (let i = 0; i < loads; ++i) {
            const context = await browser.newContext();
            const page = await context.newPage();
            await page.goto(server.url + "?clock=12:34:56");
            await page.waitForFunction(() => window.zqPage.firstFrameAt !== null);
            firstFrames.push(await page.evaluate(() => window.zqPage.firstFrameAt));
            await context.close();
        }
        firstFrames.sort((a, b) => a - b);
        console.log(`navigation to first frame: median ${firstFrames[loads >> 1].toFixed(0)} ms ` +
                    `(${firstFrames.map((t) => t.toFixed(0)).join(", ")})`);

        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto("about:blank");
        await cpuShare(page, "a blank page");
        await page.goto(server.url + "?clock=12:34:56");
        await page.waitForFunction(() => window.zqPage.firstFrameAt !== null);
        const rate = await page.evaluate(async (seconds) => {
            const frames0 = window.zqPage.framesCompleted();
            const time0 = performance.now();
            await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
            const frames = window.zqPage.framesCompleted() - frames0;
            return frames / ((performance.now() - time0) / 1000);
        }, sampleSeconds);
        console.log(`emulated frames a second over ${sampleSeconds} s: ${rate.toFixed(2)}`);
        await cpuShare(page, "the title screen waiting");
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
