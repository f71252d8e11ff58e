#!/usr/bin/env python3
"""`cmake --install` into a temporary DESTDIR, for a plain build tree and a package build tree.

The installed files must be exactly the rows of installed-files.txt, with Debian's modes; the
menu entry and the AppStream file must validate; the icons must be the ROM's icon blown up by
whole factors; the manual pages must render without a warning (flags_documented_test.py holds
their flags to each program's --help); and every place that shows the version must show the one
in cmake/Version.cmake.

    install_test.py --plain-tree DIR --package-tree DIR
"""
import argparse
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(SOURCE / "tools"))
sys.path.insert(0, str(HERE.parent / "helpers"))
from indexed_png_to_cpp import read_indexed_png  # noqa: E402
import png_image  # noqa: E402

failures = []


def fail(message):
    failures.append(message)
    print("FAIL -", message)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def install(tree, destdir):
    result = run(["cmake", "--install", str(tree), "--prefix", "/usr"],
                 env={**os.environ, "DESTDIR": str(destdir)})
    if result.returncode != 0:
        sys.exit(f"cmake --install {tree} failed:\n{result.stdout}{result.stderr}")
    return destdir / "usr"


def multiarch():
    return run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).stdout.strip()


def expected_files(package_build):
    rows = []
    for line in (HERE / "installed-files.txt").read_text().splitlines():
        fields = line.split("#")[0].split()
        if fields and (package_build or fields[1:] != ["package"]):
            rows.append(fields[0].replace("@MULTIARCH@", multiarch()))
    return set(rows)


def check_tree(prefix, package_build, what):
    found = {str(path.relative_to(prefix)) for path in prefix.rglob("*") if not path.is_dir()}
    for path in sorted(found - expected_files(package_build)):
        fail(f"{what}: {path} is installed but not in tests/packaging/installed-files.txt")
    for path in sorted(expected_files(package_build) - found):
        fail(f"{what}: {path} is in tests/packaging/installed-files.txt but not installed")
    for path in [prefix, *prefix.rglob("*")]:
        mode = path.lstat().st_mode & 0o7777
        wanted = 0o755 if path.is_dir() or path.parent.name == "games" else 0o644
        if mode != wanted:
            fail(f"{what}: {path.relative_to(prefix)} has mode {mode:o}, not {wanted:o}")


def check_site(package_tree):
    """The page as built, before installing: what a static server is pointed at."""
    site = package_tree / "page" / "site"
    files = [path for path in site.rglob("*") if path.is_file()]
    if not files:
        fail(f"no built page in {site}")
    for path in files:
        if path.stat().st_mode & 0o444 != 0o444:
            fail(f"the built page's {path.relative_to(site)} has mode "
                 f"{path.stat().st_mode & 0o777:o}: a server running as another user cannot "
                 "read it")


def rgba_rows(path):
    """(width, height, rows) of an 8-bit RGBA PNG, 4 bytes a pixel; no rows for any other kind."""
    width, height, depth, colour_type = png_image.describe(path)
    if (depth, colour_type) != (8, 6):
        return width, height, None
    pixels, stride = png_image.read_rgba(path), width * 4
    return width, height, [pixels[y * stride:(y + 1) * stride] for y in range(height)]


# Every size the menu's icon comes in, with the drawn icon it must be a whole multiple of: the
# sizes that are none of 32 come from the icons drawn at 16 and 24, never resampled.
ICON_SIZES = {16: "icon-16.png", 24: "icon-24.png", 32: "icon.png", 48: "icon-24.png",
              64: "icon.png", 128: "icon.png", 256: "icon.png", 512: "icon.png"}


def check_icons(prefix):
    folders = sorted((prefix / "share/icons/hicolor").iterdir())
    sizes = sorted(int(folder.name.split("x")[0]) for folder in folders)
    if sizes != sorted(ICON_SIZES):
        fail(f"the icon is installed at {sizes}, not {sorted(ICON_SIZES)}")
    for folder in folders:
        size = int(folder.name.split("x")[0])
        if folder.name != f"{size}x{size}" or size not in ICON_SIZES:
            continue
        drawn = SOURCE / "assets" / ICON_SIZES[size]
        side = int(ICON_SIZES[size].removeprefix("icon-").removesuffix(".png")) \
            if "-" in ICON_SIZES[size] else 32
        indices, palette = read_indexed_png(str(drawn), side, side)
        colours = [bytes(entry) + b"\xff" for entry in palette]
        colours[0] = bytes(4)  # entry 0 is the transparent background
        icon = folder / "apps" / "zovrantequimbles.png"
        factor = size // side
        blown_up = [b"".join(colours[indices[(y // factor) * side + x // factor]]
                             for x in range(size)) for y in range(size)]
        if rgba_rows(icon) != (size, size, blown_up):
            fail(f"{icon.relative_to(prefix)} is not {drawn.name} scaled {factor} times")


def check_menu_entry(prefix):
    desktop = prefix / "share/applications/org.example.zovrantequimbles.desktop"
    metainfo = prefix / "share/metainfo/org.example.zovrantequimbles.metainfo.xml"
    for command in (["desktop-file-validate", str(desktop)],
                    ["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)]):
        result = run(command)
        output = (result.stdout + result.stderr).strip()
        if result.returncode != 0 or ("desktop" in command[0] and output):
            fail(f"{' '.join(command[:-1])} {Path(command[-1]).name}:\n{output}")
    entry = dict(line.split("=", 1) for line in desktop.read_text().splitlines() if "=" in line)
    # A full path: /usr/games is not on every desktop's PATH. Installed into a DESTDIR, the
    # path is the one under the prefix.
    if entry.get("Exec") != "/usr/games/zovrantequimbles" or not (
            prefix / "games" / "zovrantequimbles").is_file():
        fail(f"the menu entry starts {entry.get('Exec')!r}, not /usr/games/zovrantequimbles")
    # The window's WM_CLASS, which docks pair with the entry (the window test reads it).
    if entry.get("StartupWMClass") != "zovrantequimbles":
        fail(f"the menu entry's StartupWMClass is {entry.get('StartupWMClass')!r}")
    if "Game" not in entry.get("Categories", "").split(";"):
        fail("the menu entry is not in the Game category")
    if not list(prefix.glob(f"share/icons/hicolor/*/apps/{entry.get('Icon')}.png")):
        fail(f"the menu entry's icon {entry.get('Icon')!r} is not installed")


def key_values(path):
    """The key = value (or Key=Value) lines of an INI-like file, quotes taken off."""
    pairs = {}
    for line in path.read_text().splitlines():
        if "=" in line and not line.lstrip().startswith(("#", "[")):
            key, value = line.split("=", 1)
            pairs[key.strip()] = value.strip().strip('"')
    return pairs


def check_libretro(prefix):
    """The core where RetroArch and GNOME Games look for it, with what each reads about it."""
    folder = prefix / "lib" / multiarch() / "libretro"
    metainfo = prefix / "share/metainfo/org.example.zovrantequimbles.libretro.metainfo.xml"
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)])
    if result.returncode != 0:
        fail(f"appstreamcli validate {metainfo.name}:\n{result.stdout}{result.stderr}")
    text = metainfo.read_text()
    for extended in ("retroarch.desktop", "org.gnome.Games.desktop"):
        if f"<extends>{extended}</extends>" not in text:
            fail(f"the core's AppStream add-on does not extend {extended}")
    descriptor = folder / "zovrantequimbles.libretro"
    if descriptor.read_text().splitlines()[0] != "[Libretro]":
        fail("the core's descriptor does not start with its [Libretro] group")
    fields = key_values(descriptor)
    for key in ("Type", "Name", "Module", "Version", "LibretroVersion", "Authors", "License"):
        if not fields.get(key):
            fail(f"the core's descriptor has no {key}")
    if not (folder / fields.get("Module", "-")).is_file():
        fail(f"the core's descriptor names {fields.get('Module')!r}, which is not beside it")
    info = key_values(prefix / "share/libretro/info/zovrantequimbles_libretro.info")
    wanted = {"supported_extensions": "keys", "supports_no_game": "true", "license": "MIT",
              "display_name": "zovrantequimbles", "savestate_features": "deterministic"}
    for key, value in wanted.items():
        if info.get(key) != value:
            fail(f"the core's info file has {key} = {info.get(key)!r}, not {value!r}")
    symbols = run(["nm", "-D", "--defined-only", str(folder / "zovrantequimbles_libretro.so")])
    exported = sorted(line.split()[-1] for line in symbols.stdout.splitlines())
    if not exported or any(not name.startswith("retro_") for name in exported):
        fail(f"the core exports more than libretro's entry points: {exported[:10]}")


def section(page, heading):
    """The lines of a rendered manual page under HEADING, up to the next heading."""
    lines, inside = [], False
    for line in page.splitlines():
        if line and not line[0].isspace():
            inside = line.strip() == heading
        elif inside:
            lines.append(line)
    return "\n".join(lines)


def check_manual_pages(prefix):
    environment = {**os.environ, "MANWIDTH": "80", "LC_ALL": "C.UTF-8"}
    for program in sorted((prefix / "games").iterdir()):
        page = prefix / "share/man/man6" / f"{program.name}.6.gz"
        if not page.is_file():
            fail(f"{program.name} has no manual page")
            continue
        rendered = run(["man", "--warnings", "-l", str(page)], env=environment)
        if rendered.returncode != 0 or rendered.stderr:
            fail(f"man --warnings -l {page.name}:\n{rendered.stderr}")
        if not rendered.stdout.startswith(program.name.upper()):
            fail(f"{page.name} does not render as {program.name}'s page")
        for path in re.findall(r"^\s+(/\S+)", section(rendered.stdout, "FILES"), re.MULTILINE):
            if not (prefix.parent / path.lstrip("/")).exists():
                fail(f"{page.name} names {path} under FILES, which is not installed")


def rom_banner_titles(rom):
    data = rom.read_bytes()
    banner = struct.unpack_from("<I", data, 0x68)[0]
    titles = []
    for language in range(6):
        raw = data[banner + 0x240 + 0x100 * language:banner + 0x340 + 0x100 * language]
        titles.append(raw.decode("utf-16-le").split("\0")[0])
    return titles


def check_versions(prefix):
    settings = (SOURCE / "cmake" / "Version.cmake").read_text()
    version = re.search(r"set\(ZQ_VERSION (\S+)\)", settings).group(1)
    date = re.search(r"set\(ZQ_RELEASE_DATE (\S+)\)", settings).group(1)
    shown = {}
    for program in sorted((prefix / "games").iterdir()):
        shown[f"{program.name} --version"] = run([str(program), "--version"]).stdout
    for page in sorted((prefix / "share/man/man6").iterdir()):
        shown[page.name] = gzip.decompress(page.read_bytes()).decode().split("\n.TH ")[1]
    metainfo = (prefix / "share/metainfo/org.example.zovrantequimbles.metainfo.xml").read_text()
    shown["the metainfo release"] = re.search(r"<release [^>]*>", metainfo).group(0)
    changelog = prefix / "share/doc/zovrantequimbles/changelog.Debian.gz"
    shown["the changelog"] = gzip.decompress(changelog.read_bytes()).decode().splitlines()[0]
    core_changelog = prefix / "share/doc/libretro-zovrantequimbles/changelog.Debian.gz"
    shown["the core's changelog"] = gzip.decompress(
        core_changelog.read_bytes()).decode().splitlines()[0]
    core_metainfo = prefix / "share/metainfo/org.example.zovrantequimbles.libretro.metainfo.xml"
    shown["the core's metainfo release"] = re.search(r"<release [^>]*>",
                                                     core_metainfo.read_text()).group(0)
    shown["the core's info file"] = key_values(
        prefix / "share/libretro/info/zovrantequimbles_libretro.info")["display_version"]
    page = (prefix / "share/games/zovrantequimbles/web/index.html").read_text()
    shown["the web page's title"] = re.search(r"<title>.*</title>", page).group(0)
    for language, title in enumerate(rom_banner_titles(
            prefix / "share/games/zovrantequimbles/zovrantequimbles.nds")):
        shown[f"the ROM banner, language {language}"] = title.splitlines()[-1]
    wanted = re.compile(rf"(?<![\w.]){re.escape(version)}(?![\w.])")
    for where, text in shown.items():
        if not wanted.search(text):
            fail(f"{where} does not show version {version}: {text.strip()!r}")
    for release in ("the metainfo release", "the core's metainfo release"):
        if f'date="{date}"' not in shown[release]:
            fail(f"{release} is not dated {date}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plain-tree", type=Path, required=True)
    parser.add_argument("--package-tree", type=Path, required=True)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zq-install-") as work:
        plain = install(arguments.plain_tree, Path(work) / "plain")
        check_tree(plain, False, "plain build")
        prefix = install(arguments.package_tree, Path(work) / "package")
        check_tree(prefix, True, "package build")
        check_icons(prefix)
        check_site(arguments.package_tree)
        check_menu_entry(prefix)
        check_manual_pages(prefix)
        check_versions(prefix)
        check_libretro(prefix)
    if failures:
        sys.exit(f"{len(failures)} problems in the installed tree")
    print("the installed tree is as expected")


if __name__ == "__main__":
    main()
