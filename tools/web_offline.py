#!/usr/bin/env python3
"""Makes the web page's build one set: the hash of its files' contents names the set, the page
asks for every file by an address that carries it, and the service worker keeps exactly these
files under it. Run by the build once every other file of the site is there.

    web_offline.py SITE INDEX_TEMPLATE WORKER_TEMPLATE FILE...
        writes SITE/index.html and SITE/service-worker.js; FILE... are the site's other files

%ZQ_BUILD% in the templates becomes the hash, %ZQ_FILES% in the worker's the list of addresses
it keeps and %ZQ_HASHES% the SHA-256 of each, by address, which the worker checks every file
against before it keeps or serves it. Anything wrong gets one line on stderr and exit status 1, and no file is replaced.
"""
import hashlib
import json
import os
import sys
import tempfile

sys.dont_write_bytecode = True

# Files the page names by their plain address: the manifest's icons, which the browser asks
# for by the names the manifest gives.
PLAIN = {"icon-192.png", "icon-512.png"}


def write_whole(path, text):
    folder = os.path.dirname(path) or "."
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".web_offline-")
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as out:
            out.write(text)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def build_hash(index_template, site, names):
    digest = hashlib.sha256(index_template.encode())
    for name in sorted(names):
        with open(os.path.join(site, name), "rb") as file:
            content = file.read()
        digest.update(b"\0" + name.encode() + b"\0" + str(len(content)).encode() + b"\0")
        digest.update(content)
    return digest.hexdigest()[:16]


def main(arguments):
    if len(arguments) < 4:
        raise ValueError("usage: web_offline.py SITE INDEX_TEMPLATE WORKER_TEMPLATE FILE...")
    site, index_path, worker_path, names = arguments[0], arguments[1], arguments[2], arguments[3:]
    with open(index_path) as file:
        index_template = file.read()
    with open(worker_path) as file:
        worker_template = file.read()
    build = build_hash(index_template, site, names)
    addresses = ["./"] + [name if name in PLAIN else "%s?v=%s" % (name, build)
                          for name in sorted(names)]
    index = index_template.replace("%ZQ_BUILD%", build)
    hashes = {"./": hashlib.sha256(index.encode()).hexdigest()}
    for name, address in zip(sorted(names), addresses[1:]):
        with open(os.path.join(site, name), "rb") as file:
            hashes[address] = hashlib.sha256(file.read()).hexdigest()
    write_whole(os.path.join(site, "index.html"), index)
    worker = worker_template.replace("%ZQ_BUILD%", build).replace(
        "%ZQ_FILES%", json.dumps(addresses)).replace("%ZQ_HASHES%", json.dumps(hashes))
    write_whole(os.path.join(site, "service-worker.js"), worker)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (OSError, ValueError) as error:
        print("web_offline.py: %s" % error, file=sys.stderr)
        sys.exit(1)
