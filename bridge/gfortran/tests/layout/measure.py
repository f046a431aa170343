#!/usr/bin/env python3
"""Measures gfortran's I/O parameter blocks from its annotated assembly.

Reads `gfortran -O0 -S -fverbose-asm` output, in which every store into a
block is annotated with the field's name, and prints one line per field:
`block field offset` (the offset from the block's first byte, which holds
common.flags). With --check TABLE it compares those lines with the bridge's
own table (same format) and fails on any field whose offset differs or that
the bridge does not know."""
import re
import sys

STORE = re.compile(r'\s(-\d+)\(%rbp\)\s*#.*?,\s*'
                   r'(?:MEM\[\(struct __st_parameter_(\w+) \*\)(_\d+)\]|(\w+)_parm\.(\d+))'
                   r'\.([\w.]+)\s*$')
SHORT = {'dt': 'dt', 'open': 'open', 'close': 'close', 'inquire': 'inquire',
         'filepos': 'filepos', 'wait': 'wait'}


def measure(lines):
    blocks = {}
    for line in lines:
        m = STORE.search(line)
        if not m:
            continue
        disp = int(m.group(1))
        kind = m.group(2) or m.group(4)
        inst = (kind, m.group(3) or m.group(5))
        blocks.setdefault(inst, {})[m.group(6)] = disp
    fields = {}
    for (kind, _), stores in blocks.items():
        base = stores.get('common.flags')
        if base is None:
            continue
        for name, disp in stores.items():
            off = disp - base
            key = (SHORT.get(kind, kind), name)
            if fields.setdefault(key, off) != off:
                sys.exit(f'{kind}.{name} is stored at two offsets')
    return fields


def main():
    args = sys.argv[1:]
    check = None
    if args[:1] == ['--check']:
        check, args = args[1], args[2:]
    with open(args[0]) as f:
        fields = measure(f)
    if check is None:
        for (kind, name), off in sorted(fields.items()):
            print(kind, name, off)
        return
    known = {}
    with open(check) as f:
        for line in f:
            kind, name, off = line.split()
            known[(kind, name)] = int(off)
    bad = 0
    for key, off in sorted(fields.items()):
        if key not in known:
            print(f'{key[0]}.{key[1]}: at {off}, unknown to the bridge')
            bad += 1
        elif known[key] != off:
            print(f'{key[0]}.{key[1]}: gfortran stores it at {off}, the bridge reads {known[key]}')
            bad += 1
    if bad:
        sys.exit(1)
    print(f'{len(fields)} fields measured, all where the bridge reads them')


main()
