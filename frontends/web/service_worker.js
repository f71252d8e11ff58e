// Keeps the page's files, so that it opens with no network after the first visit and can be
// installed. One build's files are kept together, under the build's content hash; the page asks
// for them by addresses that carry the hash, so a page never gets another build's files: the
// page itself comes from the network while there is one (then its new build's files are asked
// for by new addresses), else from the cache with the files it names.
//
// Each file is checked against the hash the build wrote for it (the page: that it names the
// build) before it is kept or served from the cache: a file of another build (a server part way through a deployment) or a damaged one
// is not kept and is fetched again; a kept file found damaged or missing (the cache deleted) is
// fetched again, and with no network the page is told which file is wrong.
"use strict";

const build = "%ZQ_BUILD%";
const cacheName = `zovrantequimbles-${build}`;
const files = %ZQ_FILES%;
// The SHA-256 of each file, by its address.
const hashes = %ZQ_HASHES%;
// How long the network may keep the page waiting before the kept copy is shown instead.
const networkWaitMs = 3000;
const pageAddress = new URL("./", self.registration.scope).href;
const expected = new Map(Object.entries(hashes).map(
    ([file, hash]) => [new URL(file, self.registration.scope).href, hash]));

async function sha256(bytes) {
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// Whether the bytes are this build's file. The page is this build's when it names the build: a
// server may add to a page it serves (a host's own script), never to the other files.
async function isThisBuild(address, bytes) {
    if (address === pageAddress)
        return new TextDecoder().decode(bytes).includes(`<meta name="zq-build" content="${build}">`);
    return await sha256(bytes) === expected.get(address);
}

// A copy of an answer made from bytes already read.
function answerOf(bytes, answer) {
    return new Response(bytes, { status: answer.status, statusText: answer.statusText,
                                 headers: answer.headers });
}

// The file from the network, twice if the first answer is not this build's: { checked } when
// it is, { unchecked } when the server has another (to be served, never kept), {} offline.
async function fetchChecked(address) {
    let unchecked;
    for (let attempt = 0; attempt < 2; ++attempt) {
        let answer;
        try {
            answer = await fetch(new Request(address, { cache: "reload" }));
        } catch {
            return { unchecked };
        }
        if (!answer.ok)
            return { unchecked: answer };
        const bytes = await answer.arrayBuffer();
        if (await isThisBuild(address, bytes))
            return { checked: answerOf(bytes, answer) };
        unchecked = answerOf(bytes, answer);
    }
    return { unchecked };
}

// Every file the cache lacks (all of them, if it was deleted), fetched and kept once it checks.
async function refill() {
    const cache = await caches.open(cacheName);
    await Promise.all(Array.from(expected.keys(), async (address) => {
        if (await cache.match(address))
            return;
        const { checked } = await fetchChecked(address);
        if (checked)
            await cache.put(address, checked);
    }));
}

// The kept copy if it is whole, else the file fetched again (and kept once it checks).
async function keptOrFetched(address, event) {
    const cache = await caches.open(cacheName); // made again if it was deleted
    const kept = await cache.match(address);
    if (kept && await isThisBuild(address, await kept.clone().arrayBuffer()))
        return kept;
    if (!kept && event)
        event.waitUntil(refill().catch(() => {}));
    const { checked, unchecked } = await fetchChecked(address);
    if (checked) {
        await cache.put(address, checked.clone());
        return checked;
    }
    if (unchecked)
        return unchecked;
    const name = new URL(address).pathname.split("/").pop() || "the page";
    const why = kept ? "is damaged" : "is missing";
    return new Response(`The kept copy of ${name} ${why}, and there is no network to fetch it again.`,
                        { status: 503, statusText: `Kept copy ${why}`,
                          headers: { "content-type": "text/plain; charset=utf-8",
                                     "x-zq-problem": `The kept copy of ${name} ${why}` } });
}

self.addEventListener("install", (event) => {
    // Every file or none, each one this build's: a set with a file of another build or a
    // damaged one is not kept, and the next visit tries again.
    event.waitUntil((async () => {
        const fetched = await Promise.all(files.map(async (file) => {
            const address = new URL(file, self.registration.scope).href;
            return [address, (await fetchChecked(address)).checked];
        }));
        const wrong = fetched.filter(([, answer]) => !answer).map(([address]) => address);
        if (wrong.length)
            throw new Error(`not this build's files: ${wrong.join(" ")}`);
        const cache = await caches.open(cacheName);
        await Promise.all(fetched.map(([address, answer]) => cache.put(address, answer)));
    })());
});

self.addEventListener("activate", (event) => {
    // Only once no page of an older build is open: its files go as one set.
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith("zovrantequimbles-") && name !== cacheName)
                await caches.delete(name);
        await self.clients.claim();
    })());
});

async function page(request) {
    try {
        const answer = await Promise.race([
            fetch(request),
            new Promise((_, reject) => setTimeout(() => reject(new Error("slow")), networkWaitMs)),
        ]);
        // This build's page from the network is kept again, should its copy have gone.
        if (answer.ok) {
            const bytes = await answer.clone().arrayBuffer();
            if (await isThisBuild(pageAddress, bytes))
                await (await caches.open(cacheName)).put(pageAddress, answerOf(bytes, answer));
        }
        return answer;
    } catch {
        return keptOrFetched(pageAddress, null);
    }
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin)
        return;
    if (request.mode === "navigate") {
        event.respondWith(page(request));
        return;
    }
    if (expected.has(request.url)) {
        event.respondWith(keptOrFetched(request.url, event));
        return;
    }
    // Another build's address finds its own file, in whichever build's cache holds it.
    event.respondWith(caches.match(request).then((kept) => kept || fetch(request)));
});
