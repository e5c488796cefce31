#!/usr/bin/env python3
"""Fails when README.md or docs/*.md name something the repository does not have.

Checked in each page:
- every relative link and image (and its #anchor, against the target page's headings);
- every repository path written in code (a word starting with one of the top folders, e.g.
  `tests/e2e/data/main_road.demo`); `<name>` and `*` stand for any name, paths under build/ are the
  build's and not checked;
- every `make <target>` written in code names a target of the Makefile.
And across the code: every PAVO_* environment variable the code reads is a row of the table in
docs/environment.md, and every PAVO_* row there is still read by the code.

Usage: check_docs.py <repository root>
"""
import glob
import os
import re
import sys

TOP_FOLDERS = ("src", "framework", "platform", "tests", "tools", "content", "scripts", "fuzz", "bench", "docs")
TOP_FILES = ("CMakeLists.txt", "Makefile", "README.md")
ENV_PAGE = "docs/environment.md"
# Where the code that reads the environment lives.
CODE_FOLDERS = ("framework", "platform", "src", "tests", "tools", "scripts", "fuzz", "bench")
CODE_FILES = ("Makefile",)

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
INLINE_CODE = re.compile(r"`([^`\n]+)`")
PATH = re.compile(r"(?<![\w./<>*-])((?:%s)/[\w./<>*{},-]*|(?:%s)(?![\w.]))" %
                  ("|".join(TOP_FOLDERS), "|".join(re.escape(f) for f in TOP_FILES)))
MAKE = re.compile(r"(?<![\w-])make\s+([A-Za-z][\w-]*)")
ENV_ROW = re.compile(r"^\|\s*`([A-Z][A-Z0-9_]*)`\s*\|", re.MULTILINE)

# How code reads the environment: a C/C++ or Python string literal that is exactly a PAVO_ name
# (getenv, setenv for a child, ScopedEnv), a shell expansion, a CMake $ENV{}.
READS = {
    (".cpp", ".h", ".c", ".cc", ".hpp", ".py"): re.compile(r"\"(PAVO_[A-Z0-9_]*[A-Z0-9])\""),
    (".sh", "Makefile"): re.compile(r"\$\{?(PAVO_[A-Z0-9_]*[A-Z0-9])"),
    (".cmake", "CMakeLists.txt"): re.compile(r"\$ENV\{(PAVO_[A-Z0-9_]*[A-Z0-9])\}"),
}


def pages(root):
    found = [os.path.join(root, "README.md")]
    found += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    return [p for p in found if os.path.isfile(p)]


def code_parts(text):
    """The inline code spans and the lines of code blocks (fenced or indented) of a page."""
    parts = []
    fenced = False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    "):
            parts.append(line)
        else:
            parts += INLINE_CODE.findall(line)
    return parts


def slug(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(page_path):
    with open(page_path, encoding="utf-8") as f:
        return {slug(m.group(1)) for m in re.finditer(r"^#+\s+(.*)$", f.read(), re.MULTILINE)}


def expand_braces(path):
    m = re.search(r"\{([^{}]*)\}", path)
    if not m:
        return [path]
    out = []
    for choice in m.group(1).split(","):
        out += expand_braces(path[:m.start()] + choice + path[m.end():])
    return out


def path_exists(root, path):
    path = path.rstrip(".,:;")
    for one in expand_braces(path):
        pattern = re.sub(r"<[^<>]*>", "*", one)
        if "*" in pattern:
            if not glob.glob(os.path.join(root, pattern)):
                return False
        elif not os.path.exists(os.path.join(root, one)):
            return False
    return True


def make_targets(root):
    with open(os.path.join(root, "Makefile"), encoding="utf-8") as f:
        text = f.read()
    targets = set(re.findall(r"^([A-Za-z][\w-]*)\s*:(?!=)", text, re.MULTILINE))
    for phony in re.findall(r"^\.PHONY:(.*)$", text, re.MULTILINE):
        targets.update(phony.split())
    return targets


def check_page(root, page, targets):
    errors = []
    rel = os.path.relpath(page, root)
    with open(page, encoding="utf-8") as f:
        text = f.read()
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target):
            continue  # http:, https:, mailto:
        file_part, _, anchor = target.partition("#")
        where = os.path.normpath(os.path.join(os.path.dirname(page), file_part)) if file_part else page
        if not os.path.exists(where):
            errors.append(f"{rel}: the link \"{target}\" leads nowhere")
        elif anchor and where.endswith(".md") and anchor not in anchors(where):
            errors.append(f"{rel}: the link \"{target}\" names no heading of {os.path.relpath(where, root)}")
    for part in code_parts(text):
        for path in PATH.findall(part):
            if not path_exists(root, path):
                errors.append(f"{rel}: the path \"{path}\" is not in the repository")
        for target in MAKE.findall(part):
            if target not in targets:
                errors.append(f"{rel}: \"make {target}\" is no target of the Makefile")
    return errors


def names_read(root):
    read = {}
    files = [os.path.join(root, f) for f in CODE_FILES]
    for folder in CODE_FOLDERS:
        for base, dirs, names in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d != "corpus"]
            files += [os.path.join(base, n) for n in names]
    for path in files:
        name = os.path.basename(path)
        for kinds, regex in READS.items():
            if name in kinds or os.path.splitext(name)[1] in kinds:
                try:
                    with open(path, encoding="utf-8", errors="replace") as f:
                        text = f.read()
                except OSError:
                    continue
                for var in regex.findall(text):
                    read.setdefault(var, os.path.relpath(path, root))
    return read


def check_environment(root):
    page = os.path.join(root, ENV_PAGE)
    if not os.path.isfile(page):
        return [f"{ENV_PAGE} is missing"]
    with open(page, encoding="utf-8") as f:
        rows = set(ENV_ROW.findall(f.read()))
    read = names_read(root)
    errors = [f"{ENV_PAGE}: no row for {var} (read in {where})" for var, where in sorted(read.items()) if var not in rows]
    errors += [f"{ENV_PAGE}: the row {var} names a variable no code reads"
               for var in sorted(rows) if var.startswith("PAVO_") and var not in read]
    return errors


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    targets = make_targets(root)
    errors = []
    for page in pages(root):
        errors += check_page(root, page, targets)
    errors += check_environment(root)
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"{len(errors)} problem(s) in the documentation", file=sys.stderr)
        return 1
    print("documentation: links, paths, make targets and environment variables found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
