#!/usr/bin/env python3
"""Builds the programs' help file, or the plain-text guide of the bundle, from the user guide.

  build_help.py GUIDE.md --chm OUT.chm --work FOLDER   the help file: a page per section, the contents,
                                                       the context numbers of the guide's markers
  build_help.py GUIDE.md --text OUT.txt                the guide as Windows text (CR LF, code page 1252)
  --language de                                        the German guide (corvhelp-de.chm); English else

The help file is compiled by chmcmd (Debian package fp-utils); chmls of the same package reads it back."""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chm_context_map  # noqa: E402
import guide  # noqa: E402

# The title of the viewer's window and the language the viewer is told, by the guide's language. Both
# languages' texts are in code page 1252.
LANGUAGES = {
    "en": ("Corvana Help", "0x409 English (United States)"),
    "de": ("Corvana-Hilfe", "0x407 German (Germany)"),
}
CODE_PAGE = "cp1252"


def project(pages, name, language):
    title, lcid = LANGUAGES[language]
    contexts = [(n, p.file) for p in pages for n in p.contexts]
    lines = ["[OPTIONS]", "Compatibility=1.1 or later", "Compiled file=" + name, "Contents file=toc.hhc",
             "Default topic=index.html", "Display compile progress=No", "Language=" + lcid,
             "Title=" + title, "", "[FILES]"]
    lines += [p.file for p in pages]
    lines += ["", "[ALIAS]"] + ["IDH_%d=%s" % (n, f) for n, f in contexts]
    lines += ["", "[MAP]"] + ["#define IDH_%d %d" % (n, n) for n, _ in contexts]
    return "\r\n".join(lines) + "\r\n"


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        sys.stderr.write(done.stdout.decode(errors="replace"))
        raise SystemExit("%s failed" % args[0])


def build_chm(pages, out, work, language):
    contexts = {}
    for page in pages:
        for number in page.contexts:
            if number in contexts:
                raise SystemExit("help context %d is given twice" % number)
            contexts[number] = page.file
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for name, text in guide.html_pages(pages).items():
        with open(os.path.join(work, name), "w", encoding="ascii", newline="\r\n") as f:
            f.write(text)
    with open(os.path.join(work, "toc.hhc"), "w", encoding=CODE_PAGE, newline="\r\n") as f:
        f.write(guide.contents(pages))
    name = os.path.basename(out)
    stem = os.path.splitext(name)[0]
    with open(os.path.join(work, stem + ".hhp"), "w", encoding=CODE_PAGE, newline="") as f:
        f.write(project(pages, name, language))
    run(["chmcmd", "--no-html-scan", stem + ".hhp"], work)
    chm = os.path.join(work, name)
    run(["chmls", "extract", name, "/#STRINGS", "strings.bin"], work)
    with open(os.path.join(work, "strings.bin"), "rb") as f:
        strings = f.read()
    chm_context_map.set_contexts(chm, strings, contexts)
    shutil.copyfile(chm, out)


def build_text(pages, out):
    text = "\r\n".join(guide.plain_text(pages))
    with open(out, "wb") as f:
        f.write(text.encode(CODE_PAGE))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("guide")
    parser.add_argument("--chm")
    parser.add_argument("--work")
    parser.add_argument("--text")
    parser.add_argument("--language", choices=sorted(LANGUAGES), default="en")
    args = parser.parse_args()
    with open(args.guide, encoding="utf-8") as f:
        pages = guide.read(f.read())
    if args.chm:
        build_chm(pages, args.chm, args.work or args.chm + ".work", args.language)
    if args.text:
        build_text(pages, args.text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
