// What the keyboard and the touch pad mean to the game, by the tables the game's code hands
// over at start (its facts): DS keys by name, in the key register's bit order, and the
// keyboard keys by position (KeyboardEvent.code), as the desktop window binds them.
"use strict";

// The pad's keys under a point given from its centre in units of its radius (y downwards).
// The middle presses nothing; near an axis one direction is down, near a diagonal two.
const padDeadRadius = 0.2;
const padCardinalHalfAngle = 30; // degrees either side of an axis

// Where a key is on the keyboard (KeyboardEvent.code), which is what the game's table and the
// page's own keys go by, as the window binds keys by position. Only where the browser does not
// say (an empty or "Unidentified" code, as some virtual keyboards and drivers send) is it told
// from the key's value: a letter at its own letter's place, Enter, the arrows and the like at
// theirs.
function keyPosition(event) {
    if (event.code && event.code !== "Unidentified")
        return event.code;
    const key = event.key || "";
    if (/^[a-zA-Z]$/.test(key))
        return `Key${key.toUpperCase()}`;
    if (/^[0-9]$/.test(key))
        return `Digit${key}`;
    if (key === " ")
        return "Space";
    return key;
}

function makeControls(facts) {
    const dsKeys = Object.freeze({ ...facts.dsKeys });
    const keyboardKeys = Object.freeze({ ...facts.keyboard });

    function keyForCode(code) {
        return Object.prototype.hasOwnProperty.call(keyboardKeys, code) ? keyboardKeys[code] : 0;
    }

    function padKeys(dx, dy) {
        if (Math.hypot(dx, dy) < padDeadRadius)
            return 0;
        const angle = (Math.atan2(dy, dx) * 180) / Math.PI; // 0 right, 90 down
        const horizontal = Math.abs(angle) < 90 ? dsKeys.right : dsKeys.left;
        const vertical = angle > 0 ? dsKeys.down : dsKeys.up;
        const fromHorizontal = Math.min(Math.abs(angle), 180 - Math.abs(angle));
        if (fromHorizontal < padCardinalHalfAngle)
            return horizontal;
        if (fromHorizontal > 90 - padCardinalHalfAngle)
            return vertical;
        return horizontal | vertical;
    }

    return { dsKeys, keyForCode, padKeys };
}

if (typeof module !== "undefined")
    module.exports = { makeControls, keyPosition };
