#!/usr/bin/env python3
"""Writes, for each source of src/ and tests/ that a configured tree compiles, the options of a
syntax-only compile against another Qt's headers (scripts/check-qt-current).

The options are the tree's own (compile_commands.json: defines, include folders, the project's
warnings), with the Qt folders of the system (Debian 12's Qt 6.4) moved to the same folders under
<qt root>, the precompiled header, sanitizers and debug information left out, and warnings,
deprecations included, as errors. A unity file of the tree (CMake's Unity/unity_*.cxx) gives its
options to each source it includes, which is then compiled alone. The moc output a source includes
(`#include "x.moc"`, built with the tree) is an empty file of <work>/moc: a syntax-only compile
needs no definition of the meta-object functions that Q_OBJECT declares (the warnings that they
are defined, and their constants used, nowhere are off for those sources).

Each unit gets a response file <work>/units/<n>.rsp (the compiler reads its options from
`@file`); stdout gets one line per unit: compiler, response file, source, separated by tabs.

    qt_syntax_units.py <compile_commands.json> <source root> <qt root> <qt version> <work>
"""
import json
import re
import shlex
import sys
from pathlib import Path

# Where Debian puts Qt's headers and mkspecs, under / for the system's Qt and under <qt root>
# for the unpacked packages.
QT_FOLDERS = ("/usr/include/x86_64-linux-gnu/qt6", "/usr/lib/x86_64-linux-gnu/qt6")
SCOPES = ("src/", "tests/")
MOC_INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:[^"/]+\.moc)|(?:moc_[^"/]+\.cpp))"', re.MULTILINE)
REQUIRED = ("-fsyntax-only", "-std=c++20", "-Wall", "-Wextra", "-Wdeprecated-declarations",
            "-Werror")


def sources_of(file: Path):
    """The source itself, or the sources a unity file includes."""
    if file.parent.name == "Unity" and file.name.startswith("unity_"):
        return [Path(path) for path in re.findall(r'^#include "(.+)"$', file.read_text(), re.MULTILINE)]
    return [file]


def moved(folder: str, qt_root: Path, qt_version: str) -> str:
    """A folder of the system's Qt as the same folder of the other Qt: its private headers are
    under a folder named by the version (QtGui/6.4.2/QtGui/qpa/...)."""
    for system in QT_FOLDERS:
        if folder == system or folder.startswith(system + "/"):
            return str(qt_root) + re.sub(r"/(Qt\w+)/\d+\.\d+\.\d+(?=/|$)", rf"/\1/{qt_version}", folder)
    return folder


def options_for(arguments, unit: Path, qt_root: Path, qt_version: str, moc: Path):
    """The unit's compile options, without the compiler, output and input, for a syntax-only
    pass against the headers under qt_root."""
    kept = []
    words = iter(arguments[1:])
    for word in words:
        if word in ("-o", "-c"):
            if word == "-o":
                next(words)
            continue
        if word == "-Xclang":
            # Clang's precompiled header: "-include-pch <pch>" and "-include <header>", each
            # word behind its own -Xclang.
            if next(words) in ("-include-pch", "-include"):
                next(words), next(words)
            continue
        if word in ("-Winvalid-pch", "-g", "-g1") or word.startswith(("-fsanitize", "-fno-sanitize")):
            continue
        if word in ("-I", "-isystem"):
            word += next(words)
        if word.startswith(("-I", "-isystem")):
            prefix = "-isystem" if word.startswith("-isystem") else "-I"
            folder = word[len(prefix):].strip()
            if folder.endswith("_autogen/include"):
                folder = str(moc)
            kept += [prefix, moved(folder, qt_root, qt_version)]
            continue
        if Path(word).resolve() == unit.resolve():
            continue
        kept.append(word)
    return kept + [flag for flag in REQUIRED if flag not in kept]


def main() -> int:
    commands, source_root, qt_root = (Path(argument) for argument in sys.argv[1:4])
    qt_version, work = sys.argv[4], Path(sys.argv[5])
    source_root = source_root.resolve()
    moc = work / "moc"
    units = work / "units"
    moc.mkdir(parents=True, exist_ok=True)
    units.mkdir(parents=True, exist_ok=True)
    seen = set()
    count = 0
    for entry in json.loads(commands.read_text()):
        unit = Path(entry["directory"], entry["file"])
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        for source in sources_of(unit):
            source = source.resolve()
            if not source.is_relative_to(source_root) or source in seen:
                continue
            if not str(source.relative_to(source_root)).startswith(SCOPES):
                continue
            seen.add(source)
            options = options_for(arguments, unit, qt_root, qt_version, moc)
            left = [word for word in options if word.startswith(QT_FOLDERS)]
            if left:
                print(f"{source}: the system's Qt is still in {left}", file=sys.stderr)
                return 1
            generated = MOC_INCLUDE.findall(source.read_text())
            for name in generated:
                (moc / name).touch()
            if generated:
                # What the moc output left out would define and use: the meta-object functions
                # that a Q_OBJECT class of the source declares (Clang warns that they are
                # defined nowhere) and, from Qt 6.9, the constants it declares with them.
                options += ["-Wno-undefined-internal", "-Wno-unused-const-variable"]
            count += 1
            response = units / f"{count}.rsp"
            response.write_text("\n".join(shlex.quote(word) for word in options + [str(source)]) + "\n")
            print(f"{arguments[0]}\t{response}\t{source}")
    if not count:
        print(f"no source of {', '.join(SCOPES)} in {commands}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
