#!/usr/bin/python3
"""What `cmake --install` and the Debian package put on a machine, checked with the tools
that desktops, software centres and Debian themselves use.

    install-check.py tree BUILD_DIR VERSION ICON_SIZE...
    install-check.py package BUILD_DIR VERSION CPACK ICON_SIZE...

"tree" installs into a scratch DESTDIR and checks the desktop entry, the metainfo, the
icons, the manual pages, the system font and the installed programs. "package" builds
the .deb with CPack, reads its control fields and contents with dpkg-deb, unpacks it and
runs lintian on it."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "font"))
import families  # noqa: E402  (the glyphs the families draw otherwise on purpose)
from fontTools.pens.recordingPen import RecordingPen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402
from PIL import Image  # noqa: E402

APP_ID = "org.velomarin.Velomarin"
# The installed families: file name, family name.
SYSTEM_FAMILIES = (("VelomarinSitelenPona", "Velomarin Sitelen Pona"),
                   ("VelomarinSitelenPonaUCSUR", "Velomarin Sitelen Pona UCSUR"))
OWN_FAMILY = "nasin-nanpa"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Below the prefix, what an installation holds, and nothing else.
INSTALLED = [
    "bin/velomarin",
    "bin/velomarin-typeset",
    "lib/velomarin/modules/velomarin-typeset-drawing.so",
    "lib/velomarin/modules/velomarin-typeset-raster.so",
    "lib/velomarin/velomarin-ibus",
    "share/ibus/component/velomarin.xml",
    "lib/x86_64-linux-gnu/fcitx5/libvelomarin-fcitx5.so",
    "share/fcitx5/addon/velomarin.conf",
    "share/fcitx5/inputmethod/velomarin.conf",
    "share/velomarin/velomarin-typeset.fonts.conf",
    "share/applications/%s.desktop" % APP_ID,
    "share/metainfo/%s.metainfo.xml" % APP_ID,
    "share/icons/hicolor/scalable/apps/velomarin.svg",
    "share/fonts/opentype/velomarin/VelomarinSitelenPona-Light.otf",
    "share/fonts/opentype/velomarin/VelomarinSitelenPona.otf",
    "share/fonts/opentype/velomarin/VelomarinSitelenPona-Bold.otf",
    "share/fonts/opentype/velomarin/VelomarinSitelenPonaUCSUR-Light.otf",
    "share/fonts/opentype/velomarin/VelomarinSitelenPonaUCSUR.otf",
    "share/fonts/opentype/velomarin/VelomarinSitelenPonaUCSUR-Bold.otf",
    "share/velomarin/woff2/VelomarinSitelenPona-Light.woff2",
    "share/velomarin/woff2/VelomarinSitelenPona.woff2",
    "share/velomarin/woff2/VelomarinSitelenPona-Bold.woff2",
    "share/velomarin/woff2/VelomarinSitelenPonaUCSUR-Light.woff2",
    "share/velomarin/woff2/VelomarinSitelenPonaUCSUR.woff2",
    "share/velomarin/woff2/VelomarinSitelenPonaUCSUR-Bold.woff2",
    "share/man/man1/velomarin.1.gz",
    "share/man/man1/velomarin-typeset.1.gz",
    "share/doc/velomarin/LICENSE",
    "share/doc/velomarin/copyright",
    "share/doc/velomarin/changelog.gz",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL " + message, flush=True)
    return condition


def run(args, env=None, **kwargs):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=120, **kwargs)


def quiet_environment():
    """No display and a private HOME and cache: what the installed programs see when a
    user starts them from a terminal without a desktop."""
    home = tempfile.mkdtemp(prefix="velomarin-home-")
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "QT_", "WAYLAND_", "FC_"))
           and k != "DISPLAY"}
    env.update(HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"), LC_ALL="C.UTF-8")
    return env


def files_below(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


def expected_files(icon_sizes):
    return sorted(INSTALLED + ["share/icons/hicolor/%sx%s/apps/velomarin.png" % (s, s) for s in icon_sizes])


# --- the pieces of an installation -----------------------------------------------------

def desktop_groups(text):
    """The key-value pairs of each [group] of a desktop entry."""
    groups, group = {}, None
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            group = groups.setdefault(line[1:-1], {})
        elif "=" in line and group is not None:
            key, value = line.split("=", 1)
            group[key] = value
    return groups


def check_desktop_entry(prefix):
    path = os.path.join(prefix, "share/applications/%s.desktop" % APP_ID)
    result = run(["desktop-file-validate", path])
    check(result.returncode == 0 and not result.stdout.strip(),
          "desktop-file-validate: %s%s" % (result.stdout, result.stderr))
    groups = desktop_groups(open(path, encoding="utf-8").read())
    entry = groups.get("Desktop Entry", {})
    check(os.path.isfile(os.path.join(prefix, "bin", entry.get("Exec", "?"))),
          "the desktop entry starts %r, which is not an installed program" % entry.get("Exec"))
    check(entry.get("TryExec") == entry.get("Exec"), "TryExec %r differs from Exec" % entry.get("TryExec"))
    check(os.path.isfile(os.path.join(prefix, "share/icons/hicolor/scalable/apps/%s.svg" % entry.get("Icon"))),
          "the desktop entry's icon %r is not installed" % entry.get("Icon"))
    categories = entry.get("Categories", "").split(";")
    check({"Utility", "TextTools", "Accessibility"} <= set(categories), "categories %s" % categories)
    keywords = entry.get("Keywords", "").split(";")
    check({"toki pona", "sitelen pona"} <= set(keywords), "keywords %s" % keywords)
    direct = groups.get("Desktop Action direct", {})
    check("direct" in entry.get("Actions", "").split(";") and direct.get("Exec") == entry.get("Exec") + " --direct",
          "the desktop entry's action for direct mode: Actions %r, Exec %r" % (entry.get("Actions"), direct.get("Exec")))


def check_metainfo(prefix, version):
    path = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)
    result = run(["appstreamcli", "validate", "--no-net", "--no-color", path])
    check(result.returncode == 0, "appstreamcli validate: %s%s" % (result.stdout, result.stderr))
    root = ElementTree.parse(path).getroot()
    check(root.findtext("launchable") == APP_ID + ".desktop", "the metainfo launches %r" % root.findtext("launchable"))
    check(len(root.findall("description/p")) >= 2, "the metainfo's description has fewer than two paragraphs")
    release = root.find("releases/release")
    check(release is not None and release.get("version") == version, "the metainfo's release is not %s" % version)
    image = root.find("screenshots/screenshot/image")
    shot = os.path.join(SOURCE, "docs", "screenshot.png")
    check(image is not None and os.path.isfile(shot), "no screenshot in the metainfo or no docs/screenshot.png")
    if image is not None and os.path.isfile(shot):
        with Image.open(shot) as picture:
            declared = (int(image.get("width", 0)), int(image.get("height", 0)))
            check(picture.size == declared, "docs/screenshot.png is %dx%d, the metainfo says %dx%d"
                  % (picture.size + declared))


def check_icons(prefix, icon_sizes):
    for size in icon_sizes:
        path = os.path.join(prefix, "share/icons/hicolor/%sx%s/apps/velomarin.png" % (size, size))
        if not check(os.path.isfile(path), "no %s px icon" % size):
            continue
        with Image.open(path) as icon:
            check(icon.format == "PNG" and icon.size == (int(size), int(size)),
                  "the %s px icon is a %s of %dx%d" % ((size, icon.format) + icon.size))
            # The glyph's dark ink stands on the light square at every size.
            grey = icon.convert("L")
            w, h = grey.size
            middle = grey.crop((w // 4, h // 4, 3 * w // 4, 3 * h // 4)).getextrema()
            check(middle[0] < 100 and middle[1] > 200, "the %s px icon shows no glyph in its middle" % size)
    svg = os.path.join(prefix, "share/icons/hicolor/scalable/apps/velomarin.svg")
    paths = ElementTree.parse(svg).getroot().findall("{http://www.w3.org/2000/svg}path")
    check(paths and len(paths[0].get("d", "")) > 50, "the SVG icon holds no glyph outline")


def check_manual_pages(prefix):
    for page, must in (("velomarin.1.gz", ["--version", "vavazoduv.png", "XDG_PICTURES_DIR"]),
                       ("velomarin-typeset.1.gz", ["-o FILE", "EXIT STATUS", "toki pona"])):
        path = os.path.join(prefix, "share/man/man1", page)
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
        result = run(["man", "--warnings", "-l", path], env=env)
        text = re.sub(".\b", "", result.stdout)
        check(result.returncode == 0 and not result.stderr.strip(),
              "man -l %s: exit %d, %s" % (page, result.returncode, result.stderr.strip()))
        missing = [m for m in ["NAME", "SYNOPSIS", "DESCRIPTION"] + must if m not in text]
        check(not missing, "man -l %s: the page lacks %s" % (page, missing))


def check_fonts(prefix, build):
    own = os.path.join(build, "nasin-nanpa.otf")
    result = run(["fc-scan", "--format", "%{family}|%{postscriptname}", own])
    check(result.stdout.split("|")[0] == OWN_FAMILY, "the program's own font is %r" % result.stdout)
    b = TTFont(own)
    sb = b.getGlyphSet()
    key_glyphs = [g for c, g in b.getBestCmap().items() if 0xF1900 <= c <= 0xF19FF]
    for file_name, family in SYSTEM_FAMILIES:
        system = os.path.join(prefix, "share/fonts/opentype/velomarin/%s.otf" % file_name)
        result = run(["fc-scan", "--format", "%{family}|%{postscriptname}", system])
        check(result.stdout.strip() == "%s|%s-Regular" % (family, file_name),
              "fontconfig sees the installed font %s as %r" % (file_name, result.stdout))
        # Other names, metrics and Latin, but the key glyphs drawn as the program draws
        # them, in the font and in its WOFF2 copy alike.
        web = os.path.join(prefix, "share/velomarin/woff2/%s.woff2" % file_name)
        for path in (system, web):
            a = TTFont(path)
            sa = a.getGlyphSet()
            differing = [g for g in key_glyphs if g not in sa or (outline(sa, g) != outline(sb, g)
                                                                  and g not in families.REDRAWN)]
            check(not differing, "%s draws %d key glyphs otherwise than the program's font, e.g. %s"
                  % (os.path.basename(path), len(differing), differing[:5]))
        check(TTFont(web).flavor == "woff2", "%s is not WOFF2" % web)


def outline(glyphs, name):
    pen = RecordingPen()
    glyphs[name].draw(pen)
    return pen.value


def check_programs(prefix, version):
    env = quiet_environment()
    for program in ("velomarin", "velomarin-typeset"):
        path = os.path.join(prefix, "bin", program)
        result = run([path, "--version"], env=env)
        check(result.returncode == 0 and result.stdout == "%s %s\n" % (program, version),
              "%s --version: exit %d, %r %r" % (program, result.returncode, result.stdout, result.stderr))
        result = run([path, "--help"], env=env)
        check(result.returncode == 0 and result.stdout.startswith("usage: %s" % program),
              "%s --help: exit %d, %r" % (program, result.returncode, result.stdout[:200]))
    # The installed typesetter draws without Qt from its modules folder, and finds its font
    # configuration in its data folder where Qt draws (an em above 64 pixels).
    out = os.path.join(env["HOME"], "toki.png")
    result = run([os.path.join(prefix, "bin/velomarin-typeset"), "-o", out, "toki pona"], env=env)
    check(result.returncode == 0 and os.path.isfile(out), "the installed velomarin-typeset failed without Qt: %s"
          % result.stderr[-500:])
    result = run([os.path.join(prefix, "bin/velomarin-typeset"), "--size", "80", "-o", out, "toki pona"],
                 env=dict(env, FC_DEBUG="1024"))
    check(result.returncode == 0 and os.path.isfile(out), "the installed velomarin-typeset failed: %s"
          % result.stderr[-500:])
    loaded = re.findall(r"Loading config file from (\S+) done", result.stdout + result.stderr)
    wanted = os.path.join(prefix, "share/velomarin/velomarin-typeset.fonts.conf")
    check([os.path.realpath(p) for p in loaded] == [os.path.realpath(wanted)],
          "the installed typesetter read the font configuration %s, not its own" % loaded)
    shutil.rmtree(env["HOME"])


def check_tree(build, version, icon_sizes):
    destdir = tempfile.mkdtemp(prefix="velomarin-install-")
    try:
        env = dict(os.environ, DESTDIR=destdir)
        result = run(["cmake", "--install", build, "--prefix", "/usr"], env=env)
        if not check(result.returncode == 0, "cmake --install: %s" % result.stderr):
            return
        prefix = os.path.join(destdir, "usr")
        got, want = files_below(prefix), expected_files(icon_sizes)
        check(got == want, "installed files differ: extra %s, missing %s"
              % (sorted(set(got) - set(want)), sorted(set(want) - set(got))))
        check_desktop_entry(prefix)
        check_metainfo(prefix, version)
        check_icons(prefix, icon_sizes)
        check_manual_pages(prefix)
        check_fonts(prefix, build)
        check_programs(prefix, version)
    finally:
        shutil.rmtree(destdir)


# --- the Debian package ------------------------------------------------------------------

def check_package(build, version, cpack, icon_sizes):
    out = tempfile.mkdtemp(prefix="velomarin-deb-")
    try:
        result = run([cpack, "-G", "DEB", "-B", out, "--config", os.path.join(build, "CPackConfig.cmake")],
                     cwd=build)
        if not check(result.returncode == 0, "cpack: %s%s" % (result.stdout, result.stderr)):
            return
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        deb = os.path.join(out, "velomarin_%s_%s.deb" % (version, arch))
        if not check(os.path.isfile(deb), "no %s among %s" % (os.path.basename(deb), os.listdir(out))):
            return

        fields = {}
        for name in ("Package", "Version", "Architecture", "Section", "Priority", "Maintainer", "Depends",
                     "Recommends", "Suggests", "Description", "Homepage"):
            fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.strip()
        check(fields["Package"] == "velomarin" and fields["Version"] == version and fields["Architecture"] == arch,
              "control: package %(Package)r, version %(Version)r, architecture %(Architecture)r" % fields)
        check(fields["Section"] == "utils" and fields["Priority"] == "optional",
              "control: section %(Section)r, priority %(Priority)r" % fields)
        check(re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+>", fields["Maintainer"]),
              "control: maintainer %(Maintainer)r" % fields)
        check(fields["Homepage"].startswith("https://"), "control: homepage %(Homepage)r" % fields)
        # Computed from the libraries the programs link, with versions.
        depends = {d.split()[0] for d in fields["Depends"].split(", ")}
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libpng16-16", "zlib1g"):
            check(library in depends, "control: Depends lacks %s: %r" % (library, fields["Depends"]))
        check(all("(>=" in d for d in fields["Depends"].split(", ")), "control: unversioned Depends %r" % fields)
        # Wayland as the documentation suggests it, and the face the window's words ask for.
        recommends = {d.split()[0] for d in fields["Recommends"].split(", ") if d}
        check({"qt6-wayland", "fonts-liberation2"} <= recommends, "control: Recommends %r" % fields["Recommends"])
        # The input method frameworks only suggested: the package installs without them.
        suggests = {d.split()[0] for d in fields["Suggests"].split(", ") if d}
        check({"ibus", "fcitx5"} <= suggests and not {"ibus", "fcitx5"} & (depends | recommends),
              "control: Suggests %r, Depends %r" % (fields["Suggests"], fields["Depends"]))
        check("\n ." in fields["Description"] and "sitelen pona" in fields["Description"].split("\n")[0],
              "control: description %r" % fields["Description"])

        # The package holds what `cmake --install` installs, below /usr, owned by root.
        listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
        entries = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            entries[path.lstrip(".").rstrip("/")] = (mode, owner)
        files = sorted(p[len("/usr/"):] for p, (mode, _) in entries.items() if mode.startswith("-"))
        want = expected_files(icon_sizes)
        check(files == want, "the package's files differ: extra %s, missing %s"
              % (sorted(set(files) - set(want)), sorted(set(want) - set(files))))
        check(all(owner == "root/root" for _, owner in entries.values()), "files not owned by root in the package")
        for program in ("/usr/bin/velomarin", "/usr/bin/velomarin-typeset"):
            check(entries.get(program, ("?",))[0] == "-rwxr-xr-x", "%s has mode %s" % (program, entries.get(program)))
        check(all(mode == "drwxr-xr-x" for mode, _ in (e for e in entries.values()) if mode.startswith("d")),
              "a folder in the package is not rwxr-xr-x")

        # Unpacked, the programs are stripped and run.
        root = os.path.join(out, "root")
        run(["dpkg-deb", "-x", deb, root], check=True)
        for program in ("velomarin", "velomarin-typeset"):
            path = os.path.join(root, "usr/bin", program)
            kind = run(["file", "-b", path]).stdout if shutil.which("file") else "stripped"
            check(", stripped" in kind or kind == "stripped", "%s in the package is not stripped: %s" % (program, kind))
            result = run([path, "--version"], env=quiet_environment())
            check(result.stdout == "%s %s\n" % (program, version), "the unpacked %s --version: %r %r"
                  % (program, result.stdout, result.stderr))

        # IBus starts the engine by the path its component file names: one in the package.
        with open(os.path.join(root, "usr/share/ibus/component/velomarin.xml"), encoding="utf-8") as component:
            named = re.findall(r"<exec>(\S+)", component.read())
        check(named and os.path.isfile(os.path.join(root, named[0].lstrip("/"))),
              "the IBus component's engine %s is not in the package" % named)

        # Lintian's errors and warnings fail; what remains is information only.
        result = run(["lintian", "--display-info", "--no-tag-display-limit", deb])
        tags = [line for line in result.stdout.splitlines() if re.match(r"[EWI]: ", line)]
        bad = [t for t in tags if t.startswith(("E:", "W:"))]
        check(not bad, "lintian: %s" % "\n  ".join(bad))
        check(result.returncode == 0 or bad, "lintian ended with %d: %s" % (result.returncode, result.stderr))
        for tag in tags:
            print("lintian " + tag)
        # What remains is listed for packagers in install.md, each tag by its name.
        with open(os.path.join(SOURCE, "docs", "install.md"), encoding="utf-8") as page:
            said = page.read()
        unlisted = sorted({t.split()[2] for t in tags if t.startswith("I:") and len(t.split()) > 2} -
                          set(re.findall(r"[a-z0-9]+(?:-[a-z0-9]+)+", said)))
        check(not unlisted, "lintian notes tags that docs/install.md does not list: %s" % ", ".join(unlisted))
    finally:
        shutil.rmtree(out)


def main(argv):
    if len(argv) < 5 or argv[1] not in ("tree", "package"):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    build, version = os.path.abspath(argv[2]), argv[3]
    if argv[1] == "tree":
        check_tree(build, version, argv[4:])
    else:
        check_package(build, version, argv[4], argv[5:])
    print("%d problems" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
