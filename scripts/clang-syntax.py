#!/usr/bin/env python3
"""clang-syntax.py: has clang read the sources of the given libraries (and of
the fuzz targets) with the flags the build gives them, so that a change the
build's own compiler accepts but clang refuses shows in a test run, not first
in the fuzz build. Only errors are reported; nothing is compiled to objects.

  clang-syntax.py --clang CLANG++ --build BUILD --libs LIB... [--extra SOURCE=LIB...]

BUILD is a CMake build tree with compile_commands.json; an --extra source is
read with the flags of a source of LIB.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--clang", required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--libs", nargs="+", required=True)
    p.add_argument("--extra", nargs="*", default=[])
    p.add_argument("--jobs", type=int, default=0,
                   help="sources read at once (default: what scripts/jobs.sh allows)")
    return p.parse_args()


# Flags that only place the output or tune code generation; the rest (macros,
# include folders, language and sanitizer options) shape what clang reads.
def clang_flags(argv, source):
    flags, pch = [], None
    args = iter(argv[1:])
    for a in args:
        if a == source:
            continue
        if a in ("-o", "-MT", "-MF", "-MQ"):
            next(args, None)
        elif a == "-include":
            header = next(args, "")
            if header.endswith("cmake_pch.hxx"):
                pch = header
            else:
                flags += [a, header]
        elif a in ("-c", "-MD", "-MMD", "-Winvalid-pch") or a.startswith(("-O", "-g", "-W", "-fuse-ld")):
            continue
        elif a == "-isystem" or a == "-I":
            flags += [a, next(args, "")]
        else:
            flags.append(a)
    return flags, pch


def command_of(entry):
    argv = entry.get("arguments") or shlex.split(entry["command"])
    # The launcher (ccache, or cmake -E env ... ccache) comes before the compiler.
    while argv and not re.search(r"(^|/)(c\+\+|g\+\+|clang\+\+)[-0-9.]*$", argv[0]):
        argv = argv[1:]
    return argv


def precompiled_header(hxx):
    """The header the build precompiles, named in its cmake_pch.hxx."""
    with open(hxx, encoding="utf-8") as f:
        m = re.search(r'#include\s+"([^"]+)"', f.read())
    return m.group(1) if m else None


def default_jobs():
    """As many as the build itself may run: the cores, a CPU quota, memory."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jobs.sh")
    try:
        return max(1, int(subprocess.run(["bash", script], capture_output=True, text=True,
                                         check=True).stdout.strip()))
    except (OSError, ValueError, subprocess.CalledProcessError):
        return 1


def main():
    a = parse_args()
    if a.jobs <= 0:
        a.jobs = default_jobs()
    with open(os.path.join(a.build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    wanted = {lib: re.compile(r"CMakeFiles/%s\.dir/" % re.escape(lib)) for lib in a.libs}
    units = []   # (source, flags, header to precompile or None)
    flags_of_lib = {}
    for e in entries:
        out = e.get("output", "")
        lib = next((l for l, r in wanted.items() if r.search(out) or r.search(e.get("command", ""))), None)
        if not lib or not e["file"].endswith((".cpp", ".cc", ".cxx")):
            continue
        flags, hxx = clang_flags(command_of(e), e["file"])
        header = precompiled_header(hxx) if hxx else None
        units.append((e["file"], flags, header))
        flags_of_lib.setdefault(lib, (flags, header))
    for item in a.extra:
        source, _, lib = item.partition("=")
        if lib not in flags_of_lib:
            print(f"clang-syntax: no compile command of {lib} in {a.build}", file=sys.stderr)
            return 1
        units.append((source, *flags_of_lib[lib]))
    if not units:
        print(f"clang-syntax: none of {' '.join(a.libs)} in {a.build}", file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="clang-syntax-") as tmp:
        # One precompiled header per header and set of macros: the sources of
        # a library share theirs, which saves most of the reading.
        pchs = {}
        for _, flags, header in units:
            if header is None:
                continue
            key = (header, tuple(f for f in flags if f.startswith(("-D", "-std", "-f"))))
            if key not in pchs:
                out = os.path.join(tmp, "pch%d.pch" % len(pchs))
                r = subprocess.run([a.clang, "-w", *flags, "-x", "c++-header", header, "-o", out],
                                   capture_output=True, text=True)
                pchs[key] = out if r.returncode == 0 else None
                if r.returncode != 0:
                    sys.stderr.write(r.stderr)

        def check(unit):
            source, flags, header = unit
            cmd = [a.clang, "-fsyntax-only", "-w", *flags]
            if header is not None:
                key = (header, tuple(f for f in flags if f.startswith(("-D", "-std", "-f"))))
                cmd += ["-include-pch", pchs[key]] if pchs.get(key) else ["-include", header]
            r = subprocess.run([*cmd, source], capture_output=True, text=True)
            return source, r.returncode, r.stderr

        failed = 0
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for source, code, err in pool.map(check, units):
                if code != 0:
                    failed += 1
                    sys.stderr.write(err)
    print(f"clang-syntax: {len(units)} sources read, {failed} refused")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
