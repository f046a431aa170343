#!/usr/bin/env python3
"""Measures gfortran's I/O parameter blocks from its annotated assembly.

Reads `gfortran -O0 -S -fverbose-asm` output of probe.f90, in which every
store into a block is annotated with the field's name, and prints one line
per field: `block field offset` (the offset from the block's first byte,
which holds common.flags). With a second file, the output for bits.f90
(one specifier per statement), it also prints the presence bits each
specifier sets: `bits block specifier mask mask2` (mask2: INQUIRE's second
flag word). With --check TABLE it compares everything measured with the
bridge's own table (same lines) and fails on any difference or on anything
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


SOURCE = re.compile(r'^# [^:]+:\d+:\s*(.*)$')
FLAGS = re.compile(r'mov[lq]\s+\$(-?\d+), -\d+\(%rbp\)\s*#.*__st_parameter_(\w+) \*\)_\d+\]'
                   r'\.(common\.flags|flags2)\s*$')
SPECIFIER = re.compile(r"(\w+)\s*=\s*('[^']*'|\*|[\w()]+)")


def measure_bits(lines):
    """The flag bits of each specifier: statements are split at the source
    lines the assembly quotes; bits set in every statement of a kind and
    verb (the -fdec mark, READONLY's value) are taken apart first, then each
    statement with one specifier not yet known gives that one's bits."""
    stmts = []
    cur = None
    for line in lines:
        m = SOURCE.match(line)
        if m:
            cur = {'src': m.group(1).strip(), 'kind': None, 'f1': 0, 'f2': 0}
            stmts.append(cur)
            continue
        m = FLAGS.search(line)
        if m and cur is not None:
            cur['kind'] = m.group(2)
            cur['f2' if m.group(3) == 'flags2' else 'f1'] = int(m.group(1)) & 0xFFFFFFFF
    stmts = [s for s in stmts if s['kind'] and '(' in s['src']]
    always = {}
    for s in stmts:
        s['verb'] = s['src'].split('(')[0].strip().split()[0]
        key = (s['kind'], s['verb'])
        always[key] = always.get(key, 0xFFFFFFFF) & s['f1']
    known = {}
    for (kind, verb), a in always.items():
        if a:
            known[(kind, 'readonly' if kind == 'open' else f'{verb}.always')] = (a, 0)
    pending = []
    for s in stmts:
        body = s['src'][s['src'].index('(') + 1:]
        given = []
        for name, value in SPECIFIER.findall(body):
            if name == 'fmt' and value == '*':
                name = 'fmt*'
            given.append(f"{s['verb']}.{name}" if s['kind'] == 'dt' else name)
        pending.append((s['kind'], given, s['f1'] & ~always[(s['kind'], s['verb'])], s['f2']))
    for _ in range(len(pending)):
        rest = []
        for kind, given, f1, f2 in pending:
            unknown = [x for x in given if (kind, x) not in known]
            for x in given:
                if (kind, x) in known:
                    f1 &= ~known[(kind, x)][0]
                    f2 &= ~known[(kind, x)][1]
            if len(unknown) == 1:
                known[(kind, unknown[0])] = (f1, f2)
            elif unknown:
                rest.append((kind, given, f1, f2))
        if not rest or len(rest) == len(pending):
            break
        pending = rest
    return known


def main():
    args = sys.argv[1:]
    check = None
    if args[:1] == ['--check']:
        check, args = args[1], args[2:]
    with open(args[0]) as f:
        fields = measure(f)
    if len(args) > 1:
        with open(args[1]) as f:
            for (kind, name), masks in measure_bits(f).items():
                # A specifier that sets no bit of its own (IOLENGTH=, whose
                # bit every INQUIRE (IOLENGTH=) has) says nothing.
                if masks != (0, 0):
                    fields[('bits', f'{kind}.{name}')] = f'{masks[0]}/{masks[1]}'
    if check is None:
        for (kind, name), off in sorted(fields.items()):
            print(kind, name, off)
        return
    known = {}
    with open(check) as f:
        for line in f:
            words = line.split()
            if words[0] == 'bits':
                known[('bits', f'{words[1]}.{words[2]}')] = f'{words[3]}/{words[4]}'
            else:
                known[(words[0], words[1])] = int(words[2])
    bad = 0
    for key, off in sorted(fields.items()):
        if key not in known:
            print(f'{key[0]}.{key[1]}: at {off}, unknown to the bridge')
            bad += 1
        elif known[key] != off:
            print(f'{key[0]}.{key[1]}: gfortran has {off}, the bridge {known[key]}')
            bad += 1
    for key in sorted(known):
        if key[0] == 'bits' and key not in fields:
            print(f'{key[1]}: the bridge tests a presence bit that was not measured')
            bad += 1
    if bad:
        sys.exit(1)
    print(f'{len(fields)} fields and presence bits measured, all as the bridge reads them')


main()
