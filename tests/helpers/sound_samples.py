"""The game's sounds as the tests compare them: 16-bit stereo samples at 48,000 Hz, read from
what a program played (SDL's disk driver's file, the core's audio callback as libretro-probe
keeps it, the samples the page handed to Web Audio), and the core's for a recording as the
reference every program must sound like."""

import struct
import subprocess
from pathlib import Path

RATE = 48000


def samples_before(frames):
    """The samples of each channel before the block of the frame `frames` (from 1)."""
    return (frames - 1) * RATE * 10000 // 598261


def from_bytes(data):
    """Little-endian 16-bit samples, left and right interleaved."""
    return list(struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2]))


def read(path):
    return from_bytes(Path(path).read_bytes())


def sounding(samples):
    """The stereo samples left once every silent one is taken out: what a program played, with
    however much silence its device added before, between and after the cues."""
    out = []
    for index in range(0, len(samples) - 1, 2):
        if samples[index] or samples[index + 1]:
            out += samples[index:index + 2]
    return out


def runs(samples, gap=480):
    """Where sound is heard, as [first, last] sample frames, runs parted by `gap` of silence."""
    found = []
    for index in range(0, len(samples) - 1, 2):
        if samples[index] or samples[index + 1]:
            frame = index // 2
            if found and frame - found[-1][1] <= gap:
                found[-1][1] = frame
            else:
                found.append([frame, frame])
    return found


def core_samples(probe, core, recording, frames, out):
    """What the core sends with its sounds on for `frames` frames of a recording as content."""
    subprocess.run([*probe, core, "--option", "zovrantequimbles_sounds=on", "--content",
                    str(recording), "--run", str(frames), "--audio", str(out)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return read(out)


def describe(samples):
    """A short account of a stream, for a failure's message."""
    return "%d samples, heard at %s" % (len(samples) // 2,
                                        ", ".join("%.3f s" % (first / RATE)
                                                  for first, _ in runs(samples)[:12]))
