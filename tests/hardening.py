# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The tarvik authors
"""The hardening that the built programs show, read off the programs.

Usage: hardening.py [TARGET OBJDUMP PROGRAM UNSTRIPPED]...

Each TARGET, a machine of the release set, is read: PROGRAM, the program
as a user runs it, for what an ELF program's headers show, and
UNSTRIPPED, the same program before its symbols were stripped (or the
same file), whose code OBJDUMP disassembles for the calls that its
functions make.

What each target must show is in EXPECTED: True where it must, else the
reason it does not apply. Every row that applies is checked, and what
each program shows is printed as a table.
"""

import os
import re
import subprocess
import sys
import tempfile

import harness

CHECKS = ["relro", "now", "pie", "ssp", "fortify", "cet", "note", "nx"]
PE = "PE, Windows' format, has no such thing"
STATIC = "a plain static program: Debian 12's C library for it has no rcrt1.o for a static PIE"
NO_DYNAMIC = "a plain static program has no dynamic section, so nothing binds lazily"
NOT_X86 = "control-flow protection (-fcf-protection) is x86's"
# The linker gives a program the property note only when every object it
# links has it, and Debian 12's C library start files (crt1.o, crti.o,
# crtn.o) have none; where a later one has, the table shows it.
NOTE = "Debian 12's C library start files carry no CET property, so no program gets the note"
ELF = {"relro": True, "now": True, "pie": True, "ssp": True, "fortify": True, "cet": NOT_X86,
       "note": NOT_X86, "nx": True}
PLAIN = dict(ELF, now=NO_DYNAMIC, pie=STATIC)
EXPECTED = {
    "x86_64": dict(ELF, cet=True, note=NOTE),
    "aarch64": ELF,
    "i686": dict(ELF, cet=True, note=NOTE),
    "s390x": ELF,
    "windows": {"relro": PE, "now": PE, "pie": PE, "ssp": True, "cet": True, "note": PE, "nx": True,
                "fortify": "mingw-w64's headers fortify inline, calling __chk_fail only where "
                           "a size is unknown when compiling; no such call is left here"},
}
for name in ["armhf", "armel", "powerpc", "ppc64", "ppc64el", "riscv64", "sparc64"]:
    EXPECTED[name] = PLAIN
# MIPS code calls through the GOT, and objdump names no callee there.
for name in ["mips", "mipsel", "mips64", "mips64el"]:
    EXPECTED[name] = dict(PLAIN, ssp="MIPS calls go through the GOT, so the disassembly names "
                                     "no call of __stack_chk_fail")


def out(*argv):
    return subprocess.run(argv, check=True, stdout=subprocess.PIPE).stdout.decode()


def ours(disassembly):
    """The bodies of the program's own functions, by name: main and those
    of its anonymous namespace, as objdump -d prints them (with a leading
    dot where the ABI has function descriptors, as 64-bit PowerPC's first
    one)."""
    bodies = re.split(r"\n(?=[0-9a-f]+ <)", disassembly)
    return {b.split("\n", 1)[0]: b for b in bodies
            if re.match(r"[0-9a-f]+ <\.?(main|_ZN12_GLOBAL__N_\w+)>:", b)}


def shows(objdump, program, unstripped):
    """{check: True or False} for the program."""
    code = ours(out(objdump, "-d", "--no-show-raw-insn", unstripped))
    if not code:
        sys.exit(f"hardening.py: objdump finds no function of the program in {unstripped}")
    # The C library itself calls __stack_chk_fail, so only a call from the
    # program's own code shows the protector.
    # 64-bit PowerPC's second ABI calls a function's local entry, 8 bytes in.
    calls = re.findall(r"<\.?__stack_chk_fail(?:_local)?(?:\+0x8)?(?:@plt)?>",
                       "\n".join(code.values()))
    # -fcf-protection starts every function that an indirect branch may
    # reach with ENDBR64 (ENDBR32 on i686); main is one.
    entry = [b for name, b in code.items() if re.search(r"<\.?main>:$", name)]
    first = entry[0].split("\n")[1] if entry and "\n" in entry[0] else ""
    # A fortified call names a checking variant, __printf_chk say, which
    # the C library's own code does not call: a static program holds it,
    # and a dynamic one imports it, only where the program calls it.
    table = out(objdump, "-t", unstripped) if program.endswith(".exe") else \
        out("readelf", "-sW", unstripped)
    checking = {c for c in re.findall(r" (__\w+_chk)(?:@|$)", table, re.M)
                if not c.startswith("__stack")}
    found = {"ssp": bool(calls), "fortify": bool(checking),
             "cet": bool(re.search(r"\bendbr(32|64)\b", first))}
    if program.endswith(".exe"):
        # Data Execution Prevention: the header's NX_COMPAT.
        found["nx"] = bool(re.search(r"^\s+NX_COMPAT\b", out(objdump, "-p", program), re.M))
        return found
    header = out("readelf", "-hW", program)
    segments = out("readelf", "-lW", program)
    dynamic = out("readelf", "-dW", program)
    notes = out("readelf", "-nW", program)
    found["relro"] = "GNU_RELRO" in segments
    found["now"] = bool(re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic))
    found["pie"] = bool(re.search(r"Type:\s+DYN", header))
    found["note"] = bool(re.search(r"x86 feature: IBT, SHSTK", notes))
    # A stack that no code runs from: a GNU_STACK segment without E.
    stack = re.search(r"^\s*GNU_STACK\s+(?:0x[0-9a-f]+\s+){5}([RWE ]+?)\s+0x", segments, re.M)
    found["nx"] = bool(stack) and "E" not in stack.group(1)
    return found


def executable_stack(program, copy):
    """Writes to copy the program with its GNU_STACK segment marked
    readable, writable and executable."""
    with open(program, "rb") as f:
        data = bytearray(f.read())
    wide, order = data[4] == 2, "little" if data[5] == 1 else "big"
    at = lambda o, n: int.from_bytes(data[o:o + n], order)
    phoff, size, count = (at(32, 8), at(54, 2), at(56, 2)) if wide else \
        (at(28, 4), at(42, 2), at(44, 2))
    for i in range(count):
        header = phoff + i * size
        if at(header, 4) == 0x6474E551:  # PT_GNU_STACK
            flags = header + (4 if wide else 24)
            data[flags:flags + 4] = (7).to_bytes(4, order)
    with open(copy, "wb") as f:
        f.write(data)


def check(programs):
    """programs: (target, objdump, program, unstripped) each."""
    failures = []
    print(f"{'target':10}" + "".join(f"{c:>9}" for c in CHECKS))
    for target, objdump, program, unstripped in programs:
        want = EXPECTED.get(target)
        if want is None:
            failures.append((target, ["no row in EXPECTED"]))
            continue
        found = shows(objdump, program, unstripped)
        marks = ["yes" if found.get(c) else "no" if want[c] is True else "-" for c in CHECKS]
        print(f"{target:10}" + "".join(f"{m:>9}" for m in marks))
        missing = [c for c in CHECKS if want[c] is True and not found[c]]
        if missing:
            failures.append((target, [f"{program} shows no {', '.join(missing)}"]))
    # The check of the stack fails on a program whose stack is executable.
    elf = next(((o, p, u) for _, o, p, u in programs if not p.endswith(".exe")), None)
    if elf:
        with tempfile.TemporaryDirectory(prefix="tarvik-hardening-") as tmp:
            copy = os.path.join(tmp, "tarvik")
            executable_stack(elf[1], copy)
            if shows(elf[0], copy, elf[2])["nx"]:
                failures.append(("an executable stack", [f"{copy}, {elf[1]} with GNU_STACK RWE, "
                                                         "shows nx"]))
            else:
                print(f"{elf[1]} with GNU_STACK made RWE shows no nx")
    for target, _, _, _ in programs:
        for c in CHECKS:
            if EXPECTED.get(target, {}).get(c, True) is not True:
                print(f"- {target} {c}: {EXPECTED[target][c]}")
    harness.report(failures, len(programs) + bool(elf))


def main():
    args = sys.argv[1:]
    check([tuple(args[i:i + 4]) for i in range(0, len(args), 4)])


if __name__ == "__main__":
    main()
