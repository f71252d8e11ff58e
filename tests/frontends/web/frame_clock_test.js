// The page's pace on displays of every refresh rate, with animation frames as the browser
// stamps them: 59.8261 frames a second, never ahead of the clock, at most a few per tick.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const { FrameClock } = require("../../../frontends/web/frame_clock.js");

const framesPerSecond = 59.8261;
const maxPerTick = 4;

// Runs the clock for `seconds` of ticks at `hertz`, each stamp off by up to `jitterMs`
// (a fixed pattern, so every run is the same). Returns what each tick ran.
function play(hertz, seconds, jitterMs = 0, startMs = 1234.5) {
    const clock = new FrameClock(framesPerSecond, maxPerTick);
    const ticks = [];
    let completed = 1; // the game has run its first frame before the first tick
    const count = Math.round(hertz * seconds);
    for (let i = 0; i < count; ++i) {
        const now = startMs + (i * 1000) / hertz + jitterMs * Math.sin(i * 12.9898);
        const due = clock.framesDue(now, completed);
        completed += due;
        ticks.push({ now, due, completed });
    }
    return { clock, ticks, completed };
}

test("the emulated rate is the DS's on displays of any refresh rate", () => {
    for (const hertz of [30, 50, 59.94, 60, 75, 90, 120, 144, 165, 240]) {
        const seconds = 600;
        const { ticks, completed } = play(hertz, seconds, 1);
        const elapsed = (ticks.at(-1).now - ticks[0].now) / 1000;
        const expected = elapsed * framesPerSecond;
        assert.ok(Math.abs(completed - 1 - expected) <= 2,
                  `${hertz} Hz: ${completed - 1} frames in ${elapsed} s, ${expected} due`);
    }
});

test("no tick runs more than the frames due, nor more than a few", () => {
    for (const hertz of [30, 60, 120, 144]) {
        const { clock, ticks } = play(hertz, 60, 2);
        for (const { now, due, completed } of ticks) {
            assert.ok(due <= maxPerTick, `${hertz} Hz: ${due} frames in one tick`);
            const dueByClock = Math.floor((now - clock.origin) / clock.period);
            assert.ok(completed <= dueByClock, `${hertz} Hz: ${completed} run, ${dueByClock} due`);
        }
    }
});

test("a steady display runs one frame a tick at 60 Hz and one every other tick at 120 Hz", () => {
    const at60 = play(60, 10).ticks.map((t) => t.due);
    assert.ok(at60.every((due) => due <= 1));
    assert.ok(at60.filter((due) => due === 0).length <= 3); // 60 Hz is slightly faster
    const at120 = play(120, 10).ticks.map((t) => t.due);
    assert.ok(at120.every((due) => due <= 1));
    assert.ok(at120.filter((due) => due === 1).length >= 595);
});

test("after a stall play goes on at the DS's pace instead of catching up", () => {
    const clock = new FrameClock(framesPerSecond, maxPerTick);
    let completed = 1;
    let now = 0;
    for (; now < 1000; now += 1000 / 60)
        completed += clock.framesDue(now, completed);
    now += 5000; // a hidden tab
    const afterStall = clock.framesDue(now, completed);
    assert.strictEqual(afterStall, maxPerTick);
    completed += afterStall;
    let later = 0;
    for (let i = 1; i <= 600; ++i)
        later += clock.framesDue(now + (i * 1000) / 60, completed + later);
    assert.ok(Math.abs(later - 10 * framesPerSecond) <= 2, `${later} frames in the 10 s after`);
});

test("woken by a timer at each frame's due time, the page runs one frame a wake-up at the DS's rate",
     () => {
    const clock = new FrameClock(framesPerSecond, maxPerTick);
    let now = 1000;
    let completed = 1;
    const runs = [];
    // Timers fire late by up to 4 ms (a fixed pattern), never early.
    for (let i = 0; i < 6000; ++i) {
        const due = clock.framesDue(now, completed);
        completed += due;
        runs.push(due);
        now += clock.msUntilDue(now, completed) + 2 + 2 * Math.sin(i * 78.233);
    }
    const seconds = (now - 1000) / 1000;
    assert.ok(Math.abs(completed - 1 - seconds * framesPerSecond) < 3,
              `${completed - 1} frames in ${seconds} s`);
    assert.ok(runs.every((due) => due <= 2), "a late timer runs at most the frame it missed");
    assert.ok(runs.filter((due) => due === 0).length < 60, "wake-ups that run nothing are rare");
});
