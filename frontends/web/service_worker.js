// Keeps the page's files, so that it opens with no network after the first visit and can be
// installed. One build's files are kept together, under the build's content hash; the page asks
// for them by addresses that carry the hash, so a page never gets another build's files: the
// page itself comes from the network while there is one (then its new build's files are asked
// for by new addresses), else from the cache with the files it names.
"use strict";

const build = "%ZQ_BUILD%";
const cacheName = `zovrantequimbles-${build}`;
const files = %ZQ_FILES%;
// How long the network may keep the page waiting before the kept copy is shown instead.
const networkWaitMs = 3000;
const pageAddress = new URL("./", self.registration.scope).href;

self.addEventListener("install", (event) => {
    // Every file or none: addAll keeps nothing if one fails.
    event.waitUntil(caches.open(cacheName).then((cache) =>
        cache.addAll(files.map((file) => new Request(file, { cache: "reload" })))));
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
    const kept = () => caches.open(cacheName).then((cache) => cache.match(pageAddress));
    try {
        const answer = await Promise.race([
            fetch(request),
            new Promise((_, reject) => setTimeout(() => reject(new Error("slow")), networkWaitMs)),
        ]);
        return answer;
    } catch (error) {
        return (await kept()) || Response.error();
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
    // A build's own address finds its own file, in whichever build's cache holds it.
    event.respondWith(caches.match(request).then((kept) => kept || fetch(request)));
});
