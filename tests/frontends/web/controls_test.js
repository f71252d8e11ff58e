// What the keyboard keys and the touch pad press, as DS key bits.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const { dsKeys, keyForCode, padKeys } = require("../../../frontends/web/controls.js");

test("the DS key bits are the key register's", () => {
    assert.deepStrictEqual(
        [dsKeys.a, dsKeys.b, dsKeys.select, dsKeys.start, dsKeys.right, dsKeys.left, dsKeys.up,
         dsKeys.down, dsKeys.r, dsKeys.l],
        [1, 2, 4, 8, 16, 32, 64, 128, 256, 512]);
});

test("keyboard keys press the desktop window's DS keys", () => {
    const table = [
        ["ArrowUp", dsKeys.up], ["ArrowDown", dsKeys.down], ["ArrowLeft", dsKeys.left],
        ["ArrowRight", dsKeys.right], ["Enter", dsKeys.start], ["NumpadEnter", dsKeys.start],
        ["Space", dsKeys.start], ["KeyX", dsKeys.a], ["KeyZ", dsKeys.b], ["KeyA", dsKeys.l],
        ["KeyS", dsKeys.r], ["Backspace", dsKeys.select],
        ["KeyQ", 0], ["Tab", 0], ["F5", 0], ["", 0], ["toString", 0], ["__proto__", 0],
    ];
    for (const [code, keys] of table)
        assert.strictEqual(keyForCode(code), keys, code);
});

test("the pad presses the direction under the finger, two near a diagonal, none at the hub",
     () => {
    const { up, down, left, right } = dsKeys;
    const table = [
        [0, 0, 0], [0.1, -0.1, 0],
        [1, 0, right], [-1, 0, left], [0, -1, up], [0, 1, down],
        [0.9, -0.3, right], [0.3, 0.9, down], [-0.9, 0.4, left], [-0.3, -0.9, up],
        [0.7, -0.7, up | right], [0.7, 0.7, down | right], [-0.7, 0.7, down | left],
        [-0.7, -0.7, up | left],
        [3, 0.5, right], // a finger slid beyond the pad still presses
    ];
    for (const [dx, dy, keys] of table)
        assert.strictEqual(padKeys(dx, dy), keys, `at ${dx}, ${dy}`);
});
