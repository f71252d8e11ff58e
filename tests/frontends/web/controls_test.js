// What the keyboard keys and the touch pad press, by the tables the game's code hands over.
// The fixture's bits are none of the DS's, so that a key the script knew by itself would show.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const { makeControls, keyPosition } = require("../../../frontends/web/controls.js");

const facts = {
    dsKeys: { start: 0x1000, right: 0x2000, left: 0x4000, up: 0x8000, down: 0x10000 },
    keyboard: { KeyQ: 0x1000, ArrowUp: 0x8000, KeyK: 0x8000 | 0x2000 },
};

test("keyboard keys press what the table says, by position; others and inherited names none",
     () => {
    const { keyForCode } = makeControls(facts);
    const table = [
        ["KeyQ", 0x1000], ["ArrowUp", 0x8000], ["KeyK", 0xA000],
        ["Enter", 0], ["KeyX", 0], ["", 0], ["toString", 0], ["__proto__", 0],
        ["hasOwnProperty", 0],
    ];
    for (const [code, keys] of table)
        assert.strictEqual(keyForCode(code), keys, code);
});

test("the pad presses the direction under the finger, two near a diagonal, none at the hub",
     () => {
    const { padKeys, dsKeys } = makeControls(facts);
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

test("a key goes by its place on the keyboard; by its value only where the place is not said",
     () => {
    const table = [
        // A French keyboard's A key types q: the game's table goes by the place.
        [{ code: "KeyA", key: "q" }, "KeyA"], [{ code: "NumpadEnter", key: "Enter" }, "NumpadEnter"],
        [{ code: "Space", key: " " }, "Space"], [{ code: "ArrowUp", key: "ArrowUp" }, "ArrowUp"],
        [{ code: "", key: "x" }, "KeyX"], [{ code: "Unidentified", key: "X" }, "KeyX"],
        [{ code: "", key: " " }, "Space"], [{ code: "Unidentified", key: "Enter" }, "Enter"],
        [{ code: "", key: "ArrowLeft" }, "ArrowLeft"], [{ code: "", key: "7" }, "Digit7"],
        [{ code: "", key: "Backspace" }, "Backspace"], [{ code: "", key: "é" }, "é"],
        [{ code: "", key: "" }, ""], [{}, ""],
    ];
    for (const [event, position] of table)
        assert.strictEqual(keyPosition(event), position, JSON.stringify(event));
});
