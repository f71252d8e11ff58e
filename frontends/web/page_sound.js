// The page's sounds: each block of samples the game's code hands over, played through Web Audio
// at 48,000 Hz, the rate the samples are made at, so that the browser plays them as they are.
// A block is placed by its first sample's place in the game's sound, so that the cues keep the
// frames they belong to however the page's wake-ups bunch the frames up.
"use strict";

const soundRate = 48000;
// Ahead of the audio clock a run of sound starts: enough for the next wake-up's blocks.
const soundLeadSeconds = 0.05;
// Further ahead than this, a block is placed anew: the frames were held up meanwhile.
const soundLateSeconds = 0.25;
// Blocks kept for whoever asks what the page was handed (its tests): a few seconds of sound.
const soundBlocksKept = 600;

function makePageSound(AudioContextType) {
    let context = null;
    let on = false;
    // Where the game's sample 0 falls on the audio clock, in seconds, for the run of blocks now
    // playing, and the sample the run's next block starts at.
    let origin = 0;
    let nextSample = null;
    const handed = []; // [firstSample, Int16Array], the newest last

    function ensureContext() {
        if (!context && AudioContextType)
            context = new AudioContextType({ sampleRate: soundRate, latencyHint: "interactive" });
        // A context made before the player touched the page starts suspended.
        if (context && context.state === "suspended")
            context.resume().catch(() => {});
        return context;
    }

    // `samples` are the game's, left and right interleaved; the view is the game's memory, so
    // they are copied before anything else runs.
    function play(firstSample, samples) {
        if (!on)
            return;
        handed.push([firstSample, Int16Array.from(samples)]);
        if (handed.length > soundBlocksKept)
            handed.shift();
        const audio = ensureContext();
        if (!audio)
            return;
        const length = samples.length / 2;
        const buffer = audio.createBuffer(2, length, soundRate);
        const left = buffer.getChannelData(0);
        const right = buffer.getChannelData(1);
        for (let i = 0; i < length; ++i) {
            left[i] = samples[2 * i] / 32768;
            right[i] = samples[2 * i + 1] / 32768;
        }
        let at = origin + firstSample / soundRate;
        if (firstSample !== nextSample || at < audio.currentTime ||
            at > audio.currentTime + soundLateSeconds) {
            // A run of sound after silence, placed by when the page runs its frame, so that the
            // audio clock and the page's never drift apart; or the page fell behind, or its tab
            // was held back.
            at = audio.currentTime + soundLeadSeconds;
            origin = at - firstSample / soundRate;
        }
        nextSample = firstSample + length;
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        source.start(at);
    }

    return {
        play,
        get on() {
            return on;
        },
        setOn(wanted) {
            on = wanted;
            nextSample = null;
            if (on)
                ensureContext();
            else if (context)
                context.suspend().catch(() => {});
        },
        // On the player's first key or touch: a browser lets a page's sound start only then.
        wake() {
            if (on)
                ensureContext();
        },
        rate: () => (context ? context.sampleRate : null),
        handed: () => handed,
    };
}

if (typeof module !== "undefined")
    module.exports = { makePageSound, soundRate };
