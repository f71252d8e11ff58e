// The pace of the emulated DS. Its frames fall due at its frame rate by the page's clock,
// whatever the display's refresh rate; each wake-up runs those that are due, never more. After a stall (a hidden tab, a busy machine) play goes on from where it was instead of
// racing to catch up.
"use strict";

class FrameClock {
    constructor(framesPerSecond, maxFramesPerTick) {
        this.period = 1000 / framesPerSecond;
        this.maxFramesPerTick = maxFramesPerTick;
        this.origin = null; // the time at which frame 0 fell due
    }

    // How many frames to run at a wake-up stamped `now` (ms), `completed` being done;
    // at most `maxFrames` (a wake-up while idle runs a longer batch).
    framesDue(now, completed, maxFrames = this.maxFramesPerTick) {
        // Frame boundaries half a period away from the first tick, so that a jittery tick
        // stamp does not decide between none and two.
        if (this.origin === null)
            this.origin = now - (completed + 0.5) * this.period;
        let due = Math.floor((now - this.origin) / this.period) - completed;
        if (due > maxFrames) {
            this.origin = now - (completed + maxFrames + 0.5) * this.period;
            due = maxFrames;
        }
        return Math.max(0, due);
    }

    // Milliseconds from `now` until the frame after `completed` falls due; 0 before the first
    // tick.
    msUntilDue(now, completed) {
        if (this.origin === null)
            return 0;
        return Math.max(0, this.origin + (completed + 1) * this.period - now);
    }
}

if (typeof module !== "undefined")
    module.exports = { FrameClock };
