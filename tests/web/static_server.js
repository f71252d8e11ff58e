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

function serveFolder(folder) {
    const root = path.resolve(folder);
    const server = http.createServer((request, response) => {
        let name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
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

module.exports = { serveFolder };
