// What the keyboard and the touch pad mean to the game: DS keys in the key register's bit
// order, set while down.
"use strict";

const dsKeys = Object.freeze({
    a: 1 << 0,
    b: 1 << 1,
    select: 1 << 2,
    start: 1 << 3,
    right: 1 << 4,
    left: 1 << 5,
    up: 1 << 6,
    down: 1 << 7,
    r: 1 << 8,
    l: 1 << 9,
});

// By key position (KeyboardEvent.code), as the desktop window maps its keys.
const keyboardKeys = Object.freeze({
    ArrowUp: dsKeys.up,
    ArrowDown: dsKeys.down,
    ArrowLeft: dsKeys.left,
    ArrowRight: dsKeys.right,
    Enter: dsKeys.start,
    NumpadEnter: dsKeys.start,
    Space: dsKeys.start,
    KeyX: dsKeys.a,
    KeyZ: dsKeys.b,
    KeyA: dsKeys.l,
    KeyS: dsKeys.r,
    Backspace: dsKeys.select,
});

function keyForCode(code) {
    return Object.prototype.hasOwnProperty.call(keyboardKeys, code) ? keyboardKeys[code] : 0;
}

// The pad's keys under a point given from its centre in units of its radius (y downwards).
// The middle presses nothing; near an axis one direction is down, near a diagonal two.
const padDeadRadius = 0.2;
const padCardinalHalfAngle = 30; // degrees either side of an axis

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

if (typeof module !== "undefined")
    module.exports = { dsKeys, keyForCode, padKeys };
