#!/usr/bin/python3
"""Runs the examples of README.md and docs/*.md and compares their output.

An example is a fenced block. A block whose info string is `console` is a
shell session, and every command in it is checked:

    ```console
    $ arkusz bounds 343.441.254.2
    343.441.254.2	5965250.000	3511600.000	5965500.000	3512000.000	500
    $ echo $?
    0
    ```

Each `$ ` line is a command, the lines up to the next one its output
(standard output and standard error together, in the order shown; blank
lines just before the next command only set commands apart). The
commands of a page run in order, in one temporary directory of the page's
own, by bash with the program under test first on PATH and standard input
from /dev/null:

- `$ cat FILE` defines FILE with the lines shown when FILE is not there yet
  or was itself defined so (an input file of the later commands); a FILE that
  a command wrote is compared instead;
- `$ echo $?` compares the exit status of the command before it;
- every other command (pipes and redirections included) is run and its
  output compared: standard output exactly, standard error line for line,
  the two interleaved as the block shows them (a program flushes its two
  streams on its own schedule, so any interleaving that keeps each stream's
  order passes).

A block whose info string is `pycon` is a Python session; with
--python-only and --python DIR (the build's directory holding the package
arkusz) the sessions run through doctest, the blocks of a page sharing one
namespace, and the console blocks are left alone. Blocks of other kinds (`sh`, `text`,
`cmake`...) are not run: commands of other programs, timings, output of
tools that need a display or QGIS. A `$ ` or `>>> ` line outside any fenced
block is an error, so no example escapes the check by its form.

Exit status: 0 every example agrees, 1 some do not, 2 bad use; with
--python-only, 77 when the module cannot be imported from DIR (CTest's
skip).

After a change of the program, --update writes what the commands now give
in place of the output shown (the cat definitions stay); read the change
before committing it.
"""

import argparse
import doctest
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(?P<indent>[ \t]*)(?P<fence>`{3,}|~{3,})(?P<info>[^`]*)$")
COMMAND_TIMEOUT = 120


class Block:
    def __init__(self, path, line, info, lines, indent=""):
        self.path = path
        self.indent = indent  # the fence's indentation
        self.line = line  # the line number of the opening fence
        self.info = info
        self.lines = lines  # (line number, text without the fence's indentation)


def read_blocks(path):
    """The fenced blocks of a Markdown file, and the errors of its form."""
    blocks, errors = [], []
    with open(path, encoding="utf-8") as f:
        text = f.read().split("\n")
    i = 0
    while i < len(text):
        m = FENCE.match(text[i])
        if not m:
            stripped = text[i].lstrip()
            if stripped.startswith("$ ") or stripped.startswith(">>> "):
                errors.append(f"{path}:{i + 1}: an example outside a fenced block: {text[i]!r}")
            i += 1
            continue
        indent, fence, info = m.group("indent"), m.group("fence"), m.group("info").strip()
        start = i
        lines = []
        i += 1
        while i < len(text):
            close = text[i].strip()
            if close.startswith(fence[0] * len(fence)) and set(close) == {fence[0]}:
                break
            line = text[i]
            if line.startswith(indent):
                line = line[len(indent):]
            elif line.strip():
                errors.append(f"{path}:{i + 1}: a line less indented than its block's fence")
            lines.append((i + 1, line))
            i += 1
        else:
            errors.append(f"{path}:{start + 1}: a block that is never closed")
        blocks.append(Block(path, start + 1, info.split()[0] if info else "", lines, indent))
        i += 1
    return blocks, errors


def commands_of(block):
    """(line number, command, expected output lines, their line numbers) of a
    console block."""
    steps = []
    for number, line in block.lines:
        if line.startswith("$ "):
            steps.append((number, line[2:], [], []))
        elif steps:
            steps[-1][2].append(line)
            steps[-1][3].append(number)
        elif line.strip():
            raise ValueError(f"{block.path}:{number}: output before the first command")
    # Blank lines before the next command are the block's layout, not output.
    for _, _, expected, numbers in steps:
        while expected and expected[-1] == "":
            expected.pop()
            numbers.pop()
    return steps


def interleaves(expected, out, err):
    """Whether `expected` is `out` and `err` merged, each in its own order."""
    if len(expected) != len(out) + len(err):
        return False
    # reachable[j]: the first i + j lines of `expected` can be out[:i] and err[:j].
    reachable = [False] * (len(err) + 1)
    for i in range(len(out) + 1):
        for j in range(len(err) + 1):
            if i == 0 and j == 0:
                reachable[j] = True
                continue
            k = i + j - 1
            from_out = i > 0 and reachable[j] and expected[k] == out[i - 1]
            from_err = j > 0 and reachable[j - 1] and expected[k] == err[j - 1]
            reachable[j] = from_out or from_err
    return reachable[len(err)]


def lines_of(data):
    text = data.decode("utf-8", errors="backslashreplace")
    if text.endswith("\n"):
        text = text[:-1]
    return text.split("\n") if text else []


def show(title, lines):
    """Lines for a report, with tabs and trailing blanks made visible."""
    if not lines:
        return f"  {title}: (nothing)\n"
    shown = []
    for line in lines:
        text = line.replace("\t", "\\t")
        trailing = len(text) - len(text.rstrip(" "))
        text = text.rstrip(" ") + "\u2420" * trailing
        shown.append(f"    {text}\n")
    return f"  {title}:\n" + "".join(shown)


class Page:
    """The commands of one page, run in its own directory."""

    def __init__(self, path, program, workdir):
        self.path = path
        self.workdir = workdir
        self.defined = set()  # files made by `cat` definitions
        self.status = None  # exit status of the last command
        bindir = os.path.join(workdir, ".bin")
        os.makedirs(bindir, exist_ok=True)
        os.symlink(os.path.abspath(program), os.path.join(bindir, "arkusz"))
        self.env = dict(os.environ)
        self.env["PATH"] = bindir + os.pathsep + self.env.get("PATH", "")
        self.env.pop("ARKUSZ_THREADS", None)

    def run(self, number, command, expected):
        where = f"{self.path}:{number}: $ {command}"
        words = None
        try:
            words = shlex.split(command)
        except ValueError:
            pass
        if words == ["echo", "$?"]:
            if self.status is None:
                return f"{where}\n  no command before it", None
            actual = [str(self.status)]
            if expected != actual:
                return f"{where}\n" + show("shown", expected) + show("exit status", actual), actual
            return None, actual
        if words and len(words) == 2 and words[0] == "cat" and re.fullmatch(r"[\w.+-]+", words[1]):
            target = os.path.join(self.workdir, words[1])
            if not os.path.exists(target) or words[1] in self.defined:
                with open(target, "w", encoding="utf-8") as f:
                    f.write("".join(line + "\n" for line in expected))
                self.defined.add(words[1])
                self.status = 0
                return None, expected
        try:
            result = subprocess.run(["bash", "-c", command], cwd=self.workdir, env=self.env,
                                    stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.status = None
            return f"{where}\n  did not end within {COMMAND_TIMEOUT} s", None
        self.status = result.returncode
        out, err = lines_of(result.stdout), lines_of(result.stderr)
        if interleaves(expected, out, err):
            return None, expected
        return (f"{where}\n" + show("shown", expected) + show("standard output", out) +
                show("standard error", err) + f"  exit status: {result.returncode}\n"), out + err


def check_console(pages, program, root, failures, update=False):
    """Runs the console blocks; with `update`, writes what the commands gave
    in place of the output shown."""
    count = 0
    for path, blocks in pages:
        workdir = tempfile.mkdtemp(prefix="arkusz-docs-")
        replacements = []  # (first line number, line numbers replaced, indentation, new lines)
        try:
            page = Page(os.path.relpath(path, root), program, workdir)
            for block in blocks:
                if block.info != "console":
                    continue
                try:
                    steps = commands_of(block)
                except ValueError as e:
                    failures.append(str(e))
                    continue
                for number, command, expected, numbers in steps:
                    count += 1
                    failure, actual = page.run(number, command, expected)
                    if failure:
                        failures.append(failure)
                        if update and actual is not None:
                            replacements.append((number, numbers, block.indent, actual))
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
        if replacements:
            with open(path, encoding="utf-8") as f:
                text = f.read().split("\n")
            for number, numbers, indent, actual in reversed(replacements):
                # The output follows its command line; what was shown goes.
                start = number  # index of the line after the command
                end = numbers[-1] if numbers else start
                text[start:end] = [indent + line if line else line for line in actual]
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(text))
    return count


def check_python(pages, root, failures):
    count = 0
    parser = doctest.DocTestParser()
    flags = doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE
    for path, blocks in pages:
        globs = {}
        workdir = tempfile.mkdtemp(prefix="arkusz-docs-py-")
        here = os.getcwd()
        try:
            os.chdir(workdir)
            for block in blocks:
                if block.info != "pycon":
                    continue
                text = "".join(line + "\n" for _, line in block.lines)
                name = f"{os.path.relpath(path, root)}:{block.line}"
                test = parser.get_doctest(text, globs, name, path, block.line)
                runner = doctest.DocTestRunner(optionflags=flags)
                report = []
                runner.run(test, out=report.append, clear_globs=False)
                count += len(test.examples)
                if runner.failures:
                    failures.append(f"{name}: {runner.failures} of {len(test.examples)} "
                                    f"examples differ\n" + "".join(report))
        finally:
            os.chdir(here)
            shutil.rmtree(workdir, ignore_errors=True)
    return count


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--arkusz", help="the program under test")
    ap.add_argument("--root", required=True, help="the source tree (README.md, docs/)")
    ap.add_argument("--python", help="a directory holding the Python module arkusz")
    ap.add_argument("--python-only", action="store_true",
                    help="run the Python sessions alone; exit 77 without the module")
    ap.add_argument("--update", action="store_true",
                    help="write the output the commands give in place of what the pages show "
                         "(review the change before committing it)")
    ap.add_argument("files", nargs="*", help="pages to check (default: README.md and docs/*.md)")
    args = ap.parse_args()
    if not args.python_only and not args.arkusz:
        ap.error("--arkusz is needed")

    root = os.path.abspath(args.root)
    files = [os.path.abspath(name) for name in args.files] or [os.path.join(root, "README.md")] + sorted(
        os.path.join(root, "docs", name) for name in os.listdir(os.path.join(root, "docs"))
        if name.endswith(".md"))
    failures, pages = [], []
    for path in files:
        blocks, errors = read_blocks(path)
        failures.extend(errors)
        pages.append((path, blocks))

    if args.python_only:
        if args.python:
            sys.path.insert(0, os.path.abspath(args.python))
        try:
            import arkusz
        except ImportError as e:
            print(f"the module arkusz cannot be imported ({e}); Python sessions skipped")
            return 77
        where = os.path.realpath(getattr(arkusz, "__file__", None) or "")
        if args.python and not where.startswith(os.path.realpath(args.python) + os.sep):
            print(f"the module arkusz comes from {where}, not from {args.python}; "
                  f"Python sessions skipped")
            return 77
        count = check_python(pages, root, failures)
        what = "Python examples"
    else:
        count = check_console(pages, args.arkusz, root, failures, args.update)
        what = "commands"

    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{count} {what} checked in {len(pages)} pages, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
