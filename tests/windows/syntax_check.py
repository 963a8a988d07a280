#!/usr/bin/env python3
"""Compiles, syntax only, every translation unit of the Windows build with the mingw-w64 compiler.

The list comes from the Linux build's compile_commands.json: every translation unit of the
program and its unit tests (generated ones included), without the Linux-only files, with the
Windows-only files of the same folders added, and without the files that a real Windows build
(against Qt for Windows) already compiled, when one is given. A unity file of the Linux build
(CMake's Unity/unity_*.cxx) is compiled whole when every source it includes is on that list,
which parses the headers they share once; otherwise its sources are compiled one by one. Each file keeps its own defines,
include folders and warning options (warnings are errors); Debian's Qt 6 headers stand in for
Qt's Windows headers, and the libraries installed in /usr/include are reached through a folder
that holds only them, so that the C library of Linux never enters a Windows compilation.

A unit that passed is remembered, as ccache would, by a digest of what the compiler saw: its
version, the options other than folders, and the preprocessed text. The same unit again is not
compiled again. The record lives outside the clone (TRAVALTO_SYNTAX_CACHE, by default the
user's cache folder).

    syntax_check.py <linux build dir> <work dir> <compiler> [<windows build dir>]
"""
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# Folders under src/ and tests/ whose translation units the Windows build compiles.
WINDOWS_SCOPES = ("src/", "tests/unit/")
# Header-only and system libraries used from /usr/include, by the name they are included with.
USR_INCLUDE_LIBRARIES = ("nlohmann", "sodium", "sodium.h", "gtest", "gmock")
LINUX_ONLY_SUFFIXES = ("_linux.cpp",)
WINDOWS_ONLY_SUFFIXES = ("_win.cpp", "_other.cpp")


def in_windows_build(relative: str) -> bool:
    # CMake's source of a precompiled header holds no code of the project's, and takes options
    # of the host compiler's own.
    return (relative.startswith(WINDOWS_SCOPES) and not relative.endswith(LINUX_ONLY_SUFFIXES)
            and not Path(relative).name.startswith("cmake_pch"))


def translated_arguments(arguments, shim: Path, unity: bool):
    """The compile options of one file (from GCC or Clang), for the mingw compiler and a
    syntax-only pass."""
    kept = []
    words = iter(arguments[1:])
    for word in words:
        if word in ("-o", "-c"):
            next(words)
            continue
        if word == "-fcoroutines-ts":
            kept.append("-fcoroutines")
            continue
        if word == "-Xclang":
            # Options for Clang's front end alone, dropped. Those of its precompiled header
            # ("-include-pch <pch>", "-include <its header>") take their operand as a second
            # "-Xclang" pair: dropped too, so that each source is checked with the includes it
            # names.
            if next(words) in ("-include-pch", "-include"):
                next(words), next(words)
            continue
        if word in ("-fPIC", "-g", "-Winvalid-pch") or word.startswith(("-fsanitize", "-fno-sanitize")):
            continue
        if word in ("-I", "-isystem"):
            word += next(words)
        if word.startswith(("-I", "-isystem")):
            prefix = "-isystem" if word.startswith("-isystem") else "-I"
            folder = word[len(prefix):].strip()
            if folder in ("/usr/include", "/usr/local/include"):
                folder = str(shim)
            folder = folder.replace("mkspecs/linux-g++", "mkspecs/win32-g++")
            kept += [prefix, folder]
            continue
        kept.append(word)
    # A precompiled header made by the host compiler does not fit: mingw reads its text instead.
    kept += ["-Wno-invalid-pch", "-isystem", str(shim)]
    # GCC's warning on a unity file (cmake/warnings.cmake), whichever compiler made the options.
    return kept + ["-Wno-subobject-linkage"] if unity else kept


def passed_before_folder() -> Path:
    default = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache"), "travalto", "mingw-syntax")
    return Path(os.environ.get("TRAVALTO_SYNTAX_CACHE", default))


def digest(compiler_version: str, command, directory: str):
    """What the compiler sees of a unit, or None if it cannot be preprocessed (the compile then
    says why)."""
    preprocess = [word for word in command if word != "-fsyntax-only"] + ["-E", "-P"]
    done = subprocess.run(preprocess, cwd=directory, capture_output=True)
    if done.returncode != 0:
        return None
    options = [word for word in command[1:-1] if not word.startswith(("-I", "-isystem", "/"))]
    hashed = hashlib.sha256(compiler_version.encode())
    hashed.update("\0".join(options).encode())
    hashed.update(done.stdout)
    return hashed.hexdigest()


def relative_unit(file: Path, build: Path, source_root: Path):
    """A translation unit's path in the source tree, or in the build tree for generated ones
    (moc, resources: they belong to the target whose folder they are in); None elsewhere."""
    for base in (build, source_root):
        if file.is_relative_to(base):
            return str(file.relative_to(base))
    return None


def sources_of(file: Path):
    """The translation unit itself, or, for a unity build's file (CMake's Unity/unity_*.cxx),
    the sources it includes."""
    if not is_unity_file(file):
        return [file]
    included = re.findall(r'^#include "(.+)"$', file.read_text(), re.MULTILINE)
    return [Path(path).resolve() for path in included]


def is_unity_file(file: Path) -> bool:
    return file.parent.name == "Unity" and file.name.startswith("unity_")


def compiled_for_real(windows_build: Path, source_root: Path):
    """The units that the Windows build compiled, named as relative_unit() names them."""
    entries = json.loads((windows_build / "compile_commands.json").read_text())
    return {relative_unit(file, windows_build.resolve(), source_root)
            for entry in entries for file in sources_of(Path(entry["file"]).resolve())}


def main() -> int:
    build, work, compiler = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    source_root = Path(__file__).resolve().parents[2]
    skipped = compiled_for_real(Path(sys.argv[4]), source_root) if len(sys.argv) > 4 else set()
    shim = work / "usr-include"
    shim.mkdir(parents=True, exist_ok=True)
    for name in USR_INCLUDE_LIBRARIES:
        link = shim / name
        if not link.exists() and Path("/usr/include", name).exists():
            link.symlink_to(Path("/usr/include", name))

    entries = json.loads((build / "compile_commands.json").read_text())
    units = {}  # the file compiled: (folder, options)
    covered = {}  # each source checked, whether alone or in a unity file: (folder, options)
    all_sources = {}
    for entry in entries:
        unit = Path(entry["file"]).resolve()
        options = (entry["directory"], entry.get("arguments") or shlex.split(entry["command"]))
        sources = sources_of(unit)
        wanted = []
        for file in sources:
            relative = relative_unit(file, build.resolve(), source_root)
            if relative is None:
                continue
            all_sources[file] = options
            if in_windows_build(relative) and relative not in skipped:
                wanted.append(file)
        if is_unity_file(unit) and wanted and len(wanted) == len(sources):
            units[unit] = options
        else:
            units.update((file, options) for file in wanted)
        covered.update((file, options) for file in wanted)

    # Windows-only sources next to the files of the Windows build, compiled with the options of
    # their Linux twin where there is one (same target), else of a neighbour.
    for file, options in list(covered.items()):
        for candidate in file.parent.glob("*.cpp"):
            if (candidate.name.endswith(WINDOWS_ONLY_SUFFIXES) and candidate not in covered
                    and relative_unit(candidate, build.resolve(), source_root) not in skipped):
                stem = candidate.name.rsplit("_", 1)[0]
                twin = candidate.with_name(stem + "_linux.cpp")
                covered[candidate] = units[candidate] = all_sources.get(twin, options)

    compiler_version = subprocess.run([compiler, "--version"], capture_output=True,
                                      text=True, check=True).stdout
    passed_before = passed_before_folder()
    passed_before.mkdir(parents=True, exist_ok=True)

    def check(item):
        """(file, status, errors, whether it passed before)"""
        file, (directory, arguments) = item
        command = [compiler, "-fsyntax-only", "-DUNICODE", "-D_UNICODE"]
        command += translated_arguments(arguments, shim, is_unity_file(file)) + [str(file)]
        key = digest(compiler_version, command, directory)
        if key and (passed_before / key).exists():
            return file, 0, "", True
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if done.returncode == 0 and key:
            (passed_before / key).touch()
        return file, done.returncode, done.stderr, False

    failures = 0
    remembered = 0
    jobs = int(os.environ.get("TRAVALTO_JOBS", os.cpu_count() or 1))
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, code, errors, known in pool.map(check, sorted(units.items())):
            remembered += known
            if code != 0:
                failures += 1
                print(f"FAILED {file}\n{errors}", file=sys.stderr)
    print(f"mingw syntax pass: {len(units) - failures} of {len(units)} translation units compile,"
          f" {len(covered)} sources in all ({remembered} units as they did before;"
          f" {len(skipped)} more compiled by the Windows build)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
