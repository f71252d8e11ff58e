// Where ?replay= may fetch a recording from, and the downloaded recording's name.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const { replayAddress, recordingFileName } = require("../../frontends/web/recording.js");

test("?replay= takes relative addresses on the page's own site only", () => {
    const page = "https://games.example.org/zq/index.html?replay=x";
    const table = [
        ["game.keys", "https://games.example.org/zq/game.keys"],
        ["games/first%20game.keys", "https://games.example.org/zq/games/first%20game.keys"],
        ["../shared/game.keys", "https://games.example.org/shared/game.keys"],
        ["/recordings/game.keys", "https://games.example.org/recordings/game.keys"],
        ["game.keys?v=2", "https://games.example.org/zq/game.keys?v=2"],
        ["https://games.example.org/zq/game.keys", null],
        ["https://elsewhere.example.org/game.keys", null],
        ["//elsewhere.example.org/game.keys", null],
        ["\\\\elsewhere.example.org/game.keys", null],
        ["/\\elsewhere.example.org/game.keys", null],
        ["javascript:alert(1)", null],
        ["data:text/plain,start", null],
        ["blob:https://games.example.org/1234", null],
        ["game\n.keys", null],
        ["", null],
    ];
    for (const [value, expected] of table) {
        const found = replayAddress(value, page);
        if (expected === null) {
            assert.ok(found.error && !found.url, value);
            assert.ok(found.error.startsWith(`The recording "${value}" cannot be played: `));
        } else {
            assert.deepStrictEqual(found, { url: expected }, value);
        }
    }
});

test("a downloaded recording is named by the local date and time", () => {
    assert.strictEqual(recordingFileName(new Date(2026, 11, 3, 7, 5, 9)),
                       "zovrantequimbles-20261203-070509.keys");
});
