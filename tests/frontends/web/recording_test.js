// Where ?replay= may fetch a recording from, and the downloaded recording's name.
"use strict";

const assert = require("node:assert");
const { test } = require("node:test");
const { shownArgument, replayAddress, recordingFileName } =
    require("../../../frontends/web/recording.js");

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
            assert.ok(found.error.startsWith(`The recording "${shownArgument(value)}" cannot be ` +
                                             "played: "));
        } else {
            assert.deepStrictEqual(found, { url: expected }, value);
        }
    }
});

test("a message shows what the user gave without its controls, cut", () => {
    const table = [
        ["game.keys", "game.keys"],
        ["a\nb\u001b[2J\u007f", "a?b?[2J?"],
        ["\u009b2J \u0085 \u0080 \u00a0caf\u00e9", "?2J ? ? \u00a0caf\u00e9"],
        ["x".repeat(101), "x".repeat(100) + "..."],
        ["\u{1f431}".repeat(100), "\u{1f431}".repeat(100)],
        // Bidirectional controls would show the message in another order than written.
        ["a\u202ecba \u202a \u202d \u2066 \u2069", "a?cba ? ? ? ?"],
        ["\u2029 \u202f \u2065 \u206a", "\u2029 \u202f \u2065 \u206a"],
    ];
    for (const [value, shown] of table)
        assert.strictEqual(shownArgument(value), shown, JSON.stringify(value));
    assert.ok(replayAddress("//\u009b2J", "https://games.example.org/").error.includes('"//?2J"'));
});

test("a downloaded recording is named by the local date and time", () => {
    assert.strictEqual(recordingFileName(new Date(2026, 11, 3, 7, 5, 9)),
                       "zovrantequimbles-20261203-070509.keys");
});
