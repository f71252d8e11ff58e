// Recordings on the page: where ?replay= may fetch one from, and the name a downloaded one gets.
"use strict";

// What the user gave, as a message shows it, as the programs' own messages show arguments:
// control characters (C0, DEL and C1) and the bidirectional controls that would reorder the
// message as "?", at most 100 characters, "..." after a cut.
function shownArgument(value) {
    const characters = Array.from(value);
    // eslint-disable-next-line no-control-regex -- control characters are what it replaces
    const kept = characters.slice(0, 100).join("").replace(/[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/g, "?");
    return characters.length > 100 ? kept + "..." : kept;
}

// The address of ?replay='s recording: a relative URL resolved against the page, on the page's
// own origin; or the reason it is refused.
function replayAddress(value, pageHref) {
    const refuse = (why) => ({
        error: `The recording "${shownArgument(value)}" cannot be played: ${why}.`,
    });
    if (value === "")
        return refuse("the address is empty");
    // A scheme, "//host" or a backslash (which browsers read as a slash) leaves the page's
    // folder for another site: only a plain relative address is taken.
    if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(value) || /^[\\/][\\/]/.test(value) ||
        // eslint-disable-next-line no-control-regex -- a control character is refused
        value.includes("\\") || /[\u0000-\u001f]/.test(value))
        return refuse("only a relative address on this site is taken");
    let url;
    try {
        url = new URL(value, pageHref);
    } catch {
        return refuse("the address is not valid");
    }
    if (url.origin !== new URL(pageHref).origin)
        return refuse("only a relative address on this site is taken");
    return { url: url.href };
}

// "zovrantequimbles-20261223-171500.keys", by the local time.
function recordingFileName(when) {
    const two = (n) => String(n).padStart(2, "0");
    return `zovrantequimbles-${when.getFullYear()}${two(when.getMonth() + 1)}` +
           `${two(when.getDate())}-${two(when.getHours())}${two(when.getMinutes())}` +
           `${two(when.getSeconds())}.keys`;
}

if (typeof module !== "undefined")
    module.exports = { shownArgument, replayAddress, recordingFileName };
