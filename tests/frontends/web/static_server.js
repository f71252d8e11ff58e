// Serves a folder on 127.0.0.1 at a free port, as any static file host would.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

const contentTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
};

// Recordings no file could be: /endless.keys never ends (what was sent, and whether the
// reader hung up, are kept in `endless`); /declared-huge.keys says it is 300 MB long;
// /never-answers.keys is never answered, /stalls.keys stops after its first lines.
const endless = { sent: 0, closed: false };

function serveEndless(response) {
    endless.sent = 0;
    endless.closed = false;
    response.writeHead(200, { "content-type": "text/plain" });
    const piece = Buffer.from("wait 1\n".repeat(9362)); // some 64 KiB
    // At most two pieces a millisecond (some 128 MB a second), so that what is sent after the
    // reader has stopped depends on how long the browser takes to hang up (the page test
    // allows about a quarter of a second), not on how fast the loopback is.
    const more = () => {
        for (let pieces = 0; pieces < 2; ++pieces) {
            if (endless.closed || endless.sent >= (1 << 30))
                return;
            endless.sent += piece.length;
            if (!response.write(piece))
                return; // on when the reader has taken it
        }
        setTimeout(more, 1);
    };
    response.on("drain", more);
    response.on("close", () => { endless.closed = true; });
    more();
}

// `intoPages`, where given, is put at the start of every HTML page's head, before its scripts.
function serveFolder(folder, { intoPages = "" } = {}) {
    const root = path.resolve(folder);
    const server = http.createServer((request, response) => {
        let name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
        if (name === "/endless.keys") {
            serveEndless(response);
            return;
        }
        // A server that never answers, and one that stops in the middle of a recording.
        if (name === "/never-answers.keys") {
            return;
        }
        if (name === "/stalls.keys") {
            response.writeHead(200, { "content-type": "text/plain" });
            response.write("clock 12:34:56\nwait 1\n");
            return;
        }
        if (name === "/declared-huge.keys") {
            response.writeHead(200, { "content-type": "text/plain", "content-length": 300000000 });
            response.write("wait 1\n");
            return;
        }
        if (name.endsWith("/"))
            name += "index.html";
        const file = path.join(root, path.normalize(name));
        if (!file.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        fs.readFile(file, (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            const type = contentTypes[path.extname(file)] || "application/octet-stream";
            if (intoPages && type.startsWith("text/html"))
                data = data.toString("utf8").replace("<head>", `<head>${intoPages}`);
            response.writeHead(200, { "content-type": type }).end(data);
        });
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () =>
            resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => {
                server.closeAllConnections();
                server.close();
            } }));
    });
}

module.exports = { serveFolder, endless };
