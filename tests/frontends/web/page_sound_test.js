// The page's sounds on a stand-in for Web Audio: its context asked for at 48,000 Hz, the
// samples copied as handed and scaled to [-1, 1), the blocks of one run of sound played back
// to back, a run after silence placed anew by the audio clock, nothing kept or played while off.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const { makePageSound, soundRate } = require("../../../frontends/web/page_sound.js");

// Web Audio as far as the page uses it, keeping each buffer started and when.
function fakeAudio() {
    const started = [];
    class FakeContext {
        constructor(options) {
            this.sampleRate = options.sampleRate;
            this.state = "running";
            this.currentTime = 10;
            FakeContext.made.push(this);
        }
        createBuffer(channels, length, rate) {
            const data = Array.from({ length: channels }, () => new Float32Array(length));
            return { length, rate, getChannelData: (channel) => data[channel] };
        }
        createBufferSource() {
            const source = { connect() {}, start(at) { started.push({ at, buffer: source.buffer }); } };
            return source;
        }
        get destination() {
            return {};
        }
        resume() {
            return Promise.resolve();
        }
        suspend() {
            return Promise.resolve();
        }
    }
    FakeContext.made = [];
    return { FakeContext, started };
}

test("blocks are copied, scaled and played back to back at 48,000 Hz", () => {
    const { FakeContext, started } = fakeAudio();
    const sound = makePageSound(FakeContext);
    sound.setOn(true);
    assert.strictEqual(FakeContext.made[0].sampleRate, soundRate);
    assert.strictEqual(sound.rate(), 48000);
    const block = new Int16Array([16384, -32768, 0, 32767]);
    sound.play(1604, block);
    block[0] = 1; // the game's memory changes after the call
    assert.deepStrictEqual(Array.from(sound.handed()[0][1]), [16384, -32768, 0, 32767]);
    const buffer = started[0].buffer;
    assert.deepStrictEqual(Array.from(buffer.getChannelData(0)), [0.5, 0]);
    assert.deepStrictEqual(Array.from(buffer.getChannelData(1)), [-1, 32767 / 32768]);
    sound.play(1606, new Int16Array(4));
    assert.ok(Math.abs(started[1].at - (started[0].at + 2 / soundRate)) < 1e-9);
});

test("a run after silence is placed anew; off plays and keeps nothing", () => {
    const { FakeContext, started } = fakeAudio();
    const sound = makePageSound(FakeContext);
    sound.play(0, new Int16Array(4));
    assert.strictEqual(started.length, 0);
    assert.strictEqual(sound.handed().length, 0);
    sound.setOn(true);
    sound.play(0, new Int16Array(4));
    FakeContext.made[0].currentTime = 20;
    sound.play(48000, new Int16Array(4));
    assert.ok(started[1].at > 20 && started[1].at < 20.1, `placed at ${started[1].at}`);
});
