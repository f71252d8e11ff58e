// Reads 8-bit RGB or RGBA PNGs without interlace, as the headless runner and the browser's
// screenshots write them, into RGBA bytes that compare with canvas pixels as they are.
"use strict";

const zlib = require("zlib");

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(left, up, upLeft) {
    const estimate = left + up - upLeft;
    const toLeft = Math.abs(estimate - left);
    const toUp = Math.abs(estimate - up);
    const toUpLeft = Math.abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

function readPng(bytes) {
    if (!bytes.subarray(0, 8).equals(signature))
        throw new Error("not a PNG file");
    let width = 0;
    let height = 0;
    let channels = 3;
    const compressed = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString("latin1", at + 4, at + 8);
        const data = bytes.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0)
                throw new Error("only 8-bit RGB or RGBA PNGs without interlace are read");
            channels = data[9] === 6 ? 4 : 3;
        } else if (type === "IDAT") {
            compressed.push(data);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(compressed));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? rows[y * stride + x - channels] : 0;
            const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
            const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
            const predictions = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)];
            if (predictions[filter] === undefined)
                throw new Error("unknown PNG filter " + filter);
            rows[y * stride + x] = (line[x] + predictions[filter]) & 0xff;
        }
    }
    if (channels === 4)
        return { width, height, rgba: rows };
    const rgba = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        rows.copy(rgba, i * 4, i * 3, i * 3 + 3);
        rgba[i * 4 + 3] = 0xff;
    }
    return { width, height, rgba };
}

module.exports = { readPng };
