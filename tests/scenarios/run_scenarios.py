#!/usr/bin/env python3
"""Runs scenario transcripts through the host program: the same files on Linux and, with
--wine, against Lumitag.dll under Wine.

With --jobs, several transcripts run at once. Under Wine each parallel worker then gets a copy
of the prefix named by --wine-prefix, so that no two processes share a prefix (and with it a
wineserver); each prefix serves one process at a time.

A transcript (*.scenario) is a text file of sections, each opened by a line "--- NAME":

  --- Lumitag.ini       content of the configuration file beside the library (none: no file)
  --- error.ini         content of the status text file beside the host (none: the shipped one)
  --- Lumitag.ini utf-16, --- error.ini utf-16
                        the same, saved as UTF-16LE with a byte-order mark (as Windows editors
                        save "Unicode"); without it the file is saved as UTF-8
  --- field.json        content of the field file that LUMITAG_FIELD names (none: the demo field)
  --- setup             one step per line: "fill FILE BYTES" (a file of that size in the working
                        directory, lines of 35 bytes; the last one is cut when BYTES is not a
                        multiple of 35), "no error.ini" (nothing beside the host)
  --- calls             the host script: one call per line
  --- output            the host's output, exactly
  --- log [FILE]        the records the run appended to FILE, or to all log files in order:
                        "LEVEL message"; a line "| text" continues the message on a new line
  --- log directory     where the log files are looked for: "work" (the host's current
                        directory, the default) or "other" (for WorkingDirectory={otherdir})
  --- absent            files that must not exist in the working directory afterwards
  --- field.json after  the field file afterwards (compared as JSON)

Lines before the first section and lines starting with "#" outside the file contents and the
host script are comments. Every section but "calls" may be left out.

Where the platforms differ, the transcript uses placeholders, defined once here (PLATFORMS):
{libdir}, {hostdir}, {workdir} and {otherdir} are the directories of the run as the library
sees them (Wine: "Z:\\..."), and {/} is the separator of the paths the library builds ("/" on
Linux, "\\" on Windows). {empty} stands for nothing; it keeps a trailing blank visible.
{ctrl-z} stands for the byte 0x1A, the DOS end-of-file mark.

Every log line is checked for the record format as well, whatever the transcript expects:
source line, one blank from line 100 on and two below, level, tab, "dd.mm. HH:MM:SS." with
milliseconds without leading zeros, tab, message, and CR LF at the end of every line. Where a
log file did not end in LF before the run, what the run appended must start with the line end it
lacked (CR LF, or LF after a lone CR), so that no record continues a cut line.
"""
import argparse
import codecs
import concurrent.futures
import dataclasses
import difflib
import json
import os
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import time


@dataclasses.dataclass(frozen=True)
class Platform:
    separator: str
    library_name: str
    host_name: str

    def path(self, unix_path):
        raise NotImplementedError


class Linux(Platform):
    def path(self, unix_path):
        return str(unix_path)


class Wine(Platform):
    # Wine's drive Z: is the Unix root.
    def path(self, unix_path):
        return "Z:" + str(unix_path).replace("/", "\\")


PLATFORMS = {
    "linux": Linux(separator="/", library_name="liblumitag.so", host_name="lumitag"),
    "wine": Wine(separator="\\", library_name="Lumitag.dll", host_name="lumitag.exe"),
}

RECORD = re.compile(r"(\d+)( +)([A-Z]+)\t(\d\d)\.(\d\d)\. (\d\d):(\d\d):(\d\d)\.(\d+)\t(.*)")
VERBATIM = {"Lumitag.ini", "error.ini", "field.json", "calls"}
# How a configuration or status text file may be saved: encoding option -> text to bytes.
INI_FILES = {"Lumitag.ini", "error.ini"}
ENCODINGS = {
    "utf-8": str.encode,
    "utf-16": lambda text: codecs.BOM_UTF16_LE + text.encode("utf-16-le"),
}


class Failure(Exception):
    pass


def section_header(header, encodings):
    """The section a "--- " line opens; an INI file's encoding option goes to encodings."""
    name, _, option = header.partition(" ")
    if name in INI_FILES and option:
        if option not in ENCODINGS:
            raise Failure(f"section '{header}': unknown encoding '{option}'")
        encodings[name] = option
        return name
    return header


def parse(path):
    """Section name -> list of lines, and INI file name -> encoding option where one is given."""
    sections = {}
    encodings = {}
    current = None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("--- "):
            current = section_header(line[4:].strip(), encodings)
            if current in sections:
                raise Failure(f"section '{current}' given twice")
            sections[current] = []
        elif current is not None and (current in VERBATIM or not line.startswith("#")):
            sections[current].append(line)
    if "calls" not in sections:
        raise Failure("no calls section")
    for name, lines in sections.items():
        if name not in VERBATIM:
            while lines and not lines[-1].strip():
                lines.pop()
    return sections, encodings


def log_file_names(directory):
    """The log files in the order the library writes them."""
    names = []
    if (directory / "Lumitag.log").exists():
        names.append("Lumitag.log")
    index = 1
    while (directory / f"Lumitag({index}).log").exists():
        names.append(f"Lumitag({index}).log")
        index += 1
    return names


def parse_records(data, name):
    """Records of raw log bytes, each line's format checked."""
    if data and not data.endswith(b"\r\n"):
        raise Failure(f"{name}: does not end with CR LF")
    lines = data.split(b"\r\n")[:-1] if data else []
    records = []
    for number, raw in enumerate(lines, 1):
        if b"\n" in raw or b"\r" in raw:
            raise Failure(f"{name}:{number}: a line end other than CR LF")
        line = raw.decode("latin-1")
        match = RECORD.fullmatch(line)
        if not match:
            if not records:
                raise Failure(f"{name}:{number}: not a log record: {line!r}")
            records[-1] = (records[-1][0], records[-1][1] + "\n" + line)
            continue
        source_line, gap, level, day, month, hour, minute, second, millis, message = (
            match.groups())
        if gap != (" " if int(source_line) >= 100 else "  "):
            raise Failure(f"{name}:{number}: wrong gap after source line {source_line}")
        if not (1 <= int(day) <= 31 and 1 <= int(month) <= 12 and int(hour) < 24
                and int(minute) < 60 and int(second) < 61):
            raise Failure(f"{name}:{number}: not a time: {line!r}")
        if int(millis) > 999 or (len(millis) > 1 and millis.startswith("0")):
            raise Failure(f"{name}:{number}: milliseconds {millis!r}")
        records.append((level, message))
    return records


def expected_records(lines, fill):
    records = []
    for line in lines:
        line = fill(line)
        if line.startswith("| ") or line == "|":
            if not records:
                raise Failure("a continuation line before the first record")
            records[-1] = (records[-1][0], records[-1][1] + "\n" + line[2:])
            continue
        level, _, message = line.partition(" ")
        records.append((level, message))
    return records


def show(records):
    return "\n".join(f"    {level} {message}" for level, message in records)


def compare(what, expected, actual):
    if expected != actual:
        diff = difflib.unified_diff(expected.splitlines(), actual.splitlines(), "expected",
                                    "actual", lineterm="")
        raise Failure(f"{what} differs\n" + "\n".join(diff))


class Run:
    def __init__(self, args, platform, scenario, base):
        self.args = args
        self.platform = platform
        self.scenario = scenario
        self.sections, self.encodings = parse(scenario)
        self.root = pathlib.Path(tempfile.mkdtemp(prefix=scenario.stem + "-", dir=base))
        self.dirs = {name: self.root / name for name in ("lib", "host", "work", "other")}
        for directory in self.dirs.values():
            directory.mkdir()
        self.initial_sizes = {}
        self.initial_tails = {}

    def fill(self, text):
        for name, directory in self.dirs.items():
            text = text.replace("{" + name + "dir}", self.platform.path(directory))
        return (text.replace("{/}", self.platform.separator).replace("{empty}", "")
                .replace("{ctrl-z}", "\x1a"))

    def prepare(self):
        lib, host, work = self.dirs["lib"], self.dirs["host"], self.dirs["work"]
        shutil.copy2(self.args.library, lib / self.platform.library_name)
        shutil.copy2(self.args.host, host / self.platform.host_name)
        if "Lumitag.ini" in self.sections:
            self.write(lib / "Lumitag.ini", self.sections["Lumitag.ini"],
                       self.encodings.get("Lumitag.ini", "utf-8"))
        if "error.ini" in self.sections:
            self.write(host / "error.ini", self.sections["error.ini"],
                       self.encodings.get("error.ini", "utf-8"))
        else:
            shutil.copy2(pathlib.Path(self.args.host).parent / "error.ini", host / "error.ini")
        if "field.json" in self.sections:
            self.write(self.root / "field.json", self.sections["field.json"])
        for step in self.sections.get("setup", []):
            words = step.split()
            if len(words) == 3 and words[0] == "fill":
                (work / words[1]).write_bytes(filler(int(words[2])))
            elif words == ["no", "error.ini"]:
                (host / "error.ini").unlink()
            elif words:
                raise Failure(f"unknown setup step: {step}")
        for name in log_file_names(work):
            data = (work / name).read_bytes()
            self.initial_sizes[name] = len(data)
            self.initial_tails[name] = data[-1:]
        self.write(self.root / "calls.script", self.sections["calls"])

    def write(self, path, lines, encoding="utf-8"):
        # The configuration and status texts as a Windows editor saves them: CR LF.
        text = "\r\n".join(self.fill(line) for line in lines) + "\r\n"
        path.write_bytes(ENCODINGS[encoding](text))

    def execute(self, wine_prefix):
        env = dict(os.environ)
        if wine_prefix:
            env["WINEPREFIX"] = str(wine_prefix)
        env.pop("LUMITAG_LIBRARY", None)
        env.pop("LUMITAG_FIELD", None)
        if "field.json" in self.sections:
            env["LUMITAG_FIELD"] = self.platform.path(self.root / "field.json")
        command = [str(self.dirs["host"] / self.platform.host_name),
                   "--library", self.platform.path(self.dirs["lib"] / self.platform.library_name),
                   "--script", self.platform.path(self.root / "calls.script")]
        if self.args.wine:
            command.insert(0, self.args.wine)
        done = subprocess.run(command, cwd=self.dirs["work"], env=env, capture_output=True,
                              timeout=self.args.timeout)
        if done.returncode != 0:
            raise Failure(f"host exit status {done.returncode}\n"
                          f"{done.stdout.decode(errors='replace')}"
                          f"{done.stderr.decode(errors='replace')}")
        return done.stdout.decode("latin-1").replace("\r\n", "\n")

    def check_output(self, output):
        if "output" in self.sections:
            expected = "\n".join(self.fill(line) for line in self.sections["output"])
            compare("host output", expected, output.rstrip("\n"))

    def log_directory(self):
        chosen = self.sections.get("log directory", ["work"])
        if len(chosen) != 1 or chosen[0].strip() not in ("work", "other"):
            raise Failure("log directory: one line, work or other")
        return self.dirs[chosen[0].strip()]

    def appended_records(self, name):
        data = (self.log_directory() / name).read_bytes()[self.initial_sizes.get(name, 0):]
        return parse_records(data[len(self.line_end_lacked(name, data)):], name)

    def line_end_lacked(self, name, appended):
        """The line end the file lacked before the run, which the run must have added first."""
        tail = self.initial_tails.get(name, b"")
        if not appended or tail in (b"", b"\n"):
            return b""
        lacked = b"\n" if tail == b"\r" else b"\r\n"
        if not appended.startswith(lacked):
            raise Failure(f"{name}: the first record continues the line the file ended in")
        return lacked

    def check_logs(self):
        logs = self.log_directory()
        every = []
        for name in log_file_names(logs):
            every += self.appended_records(name)
        for section, lines in self.sections.items():
            if section == "log directory" or (section != "log" and not section.startswith("log ")):
                continue
            name = section[4:].strip()
            if name and not (logs / name).exists():
                raise Failure(f"no log file {name}")
            actual = self.appended_records(name) if name else every
            compare(f"log{' of ' + name if name else ''}",
                    show(expected_records(lines, self.fill)), show(actual))
        for name in self.sections.get("absent", []):
            if (self.dirs["work"] / name.strip()).exists():
                raise Failure(f"{name.strip()} exists")

    def check_field(self):
        if "field.json after" not in self.sections:
            return
        expected = json.loads(self.fill("\n".join(self.sections["field.json after"])))
        actual = json.loads((self.root / "field.json").read_text())
        compare("field file", json.dumps(expected, indent=1, sort_keys=True),
                json.dumps(actual, indent=1, sort_keys=True))

    def run(self, wine_prefix=None):
        self.prepare()
        output = self.execute(wine_prefix)
        if self.args.show:
            # For writing a transcript: what this run answered, in the transcript's terms.
            shown = [f"--- output\n{output}--- log"]
            for name in log_file_names(self.log_directory()):
                for level, message in self.appended_records(name):
                    shown.append(f"{level} {message}".replace("\n", "\n| "))
            print("\n".join(shown), flush=True)
        self.check_output(output)
        self.check_logs()
        self.check_field()


def filler(size):
    """Text lines of exactly size bytes, as an old log would hold."""
    line = b"filler line of an earlier process\r\n"
    return (line * (size // len(line) + 1))[:size]


def scenarios_of(paths):
    result = []
    for path in map(pathlib.Path, paths):
        result += sorted(path.glob("*.scenario")) if path.is_dir() else [path]
    return result


class Prefixes:
    """One Wine prefix per worker, handed to one run at a time. Without a prefix to copy every
    run uses the caller's WINEPREFIX (None here)."""

    def __init__(self, args):
        self.args = args
        self.copies = []
        self.free = queue.Queue()

    def make(self, base):
        if not self.args.wine_prefix:
            for _ in range(self.args.jobs):
                self.free.put(None)
            return
        for worker in range(self.args.jobs):
            copy = base / f"wine-prefix-{worker}"
            # Symbolic links kept: the prefix's drive letters link to its drive_c and to /.
            shutil.copytree(self.args.wine_prefix, copy, symlinks=True)
            self.copies.append(copy)
            self.free.put(copy)

    def run(self, run):
        prefix = self.free.get()
        try:
            run.run(prefix)
        finally:
            self.free.put(prefix)

    def stop(self):
        """Ends the wineservers (and with them the Wine services) of the copies."""
        for copy in self.copies:
            wineserver = pathlib.Path(self.args.wine).with_name("wineserver")
            try:
                subprocess.run([str(wineserver), "-k"], env=dict(os.environ, WINEPREFIX=str(copy)),
                               capture_output=True, check=False, timeout=60)
            except (OSError, subprocess.TimeoutExpired):
                pass  # a wineserver also ends by itself after its last process


def run_one(args, platform, scenario, base, prefixes):
    """The line that reports one transcript, and whether it passed."""
    start = time.monotonic()
    try:
        prefixes.run(Run(args, platform, scenario, base))
        return f"ok   {scenario.name} ({time.monotonic() - start:.1f} s)", True
    except (Failure, OSError, subprocess.TimeoutExpired, json.JSONDecodeError) as error:
        return f"FAIL {scenario.name}: {error}", False


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", required=True, help="the host program (error.ini beside it)")
    parser.add_argument("--library", required=True, help="the library file")
    parser.add_argument("--wine", help="run the Windows host under this Wine loader")
    parser.add_argument("--keep", action="store_true", help="keep the run directories")
    parser.add_argument("--show", action="store_true", help="print each run's output and log")
    parser.add_argument("--jobs", type=int, default=1, help="transcripts run at once")
    parser.add_argument("--wine-prefix", help="a Wine prefix to copy for each worker")
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds one host process may take")
    parser.add_argument("scenarios", nargs="*", default=[str(here)])
    args = parser.parse_args()
    platform = PLATFORMS["wine" if args.wine else "linux"]
    if args.jobs < 1:
        parser.error("--jobs: at least 1")
    if args.wine_prefix and not args.wine:
        parser.error("--wine-prefix: only with --wine")

    base = pathlib.Path(tempfile.mkdtemp(prefix="lumitag-scenarios-"))
    failed = 0
    scenarios = scenarios_of(args.scenarios)
    prefixes = Prefixes(args)
    try:
        prefixes.make(base)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = [pool.submit(run_one, args, platform, scenario, base, prefixes)
                    for scenario in scenarios]
            for done in runs:  # reported in the order given, whichever finishes first
                line, passed = done.result()
                failed += not passed
                print(line, flush=True)
    finally:
        prefixes.stop()
        if args.keep:
            print(f"run directories in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)
    print(f"{len(scenarios) - failed} of {len(scenarios)} scenarios passed")
    return 1 if failed or not scenarios else 0


if __name__ == "__main__":
    sys.exit(main())
