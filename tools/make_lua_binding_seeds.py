#!/usr/bin/env python3
"""Seeds of the binding fuzzer (fuzz/fuzz_lua_bindings.cpp) for every engine class and global function of
tests/fixtures/luabinding/tern2d_registration.txt that has none yet in fuzz/corpus/fuzz_lua_bindings/.

A class's seed is its name, a newline, and one record per function entry of the class (class byte 0, the
entry's position, an argument count of 1 to 3 and argument bytes); a global function's seed is its name, a
newline and a few records calling it (class byte 0 and function byte 0 reach the named function). Existing
seeds are kept. Usage: tools/make_lua_binding_seeds.py [repository root]"""
import os
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
listing = os.path.join(root, 'tests/fixtures/luabinding/tern2d_registration.txt')
corpus = os.path.join(root, 'fuzz/corpus/fuzz_lua_bindings')

classes, functions, current = {}, [], None
for line in open(listing, encoding='utf-8'):
    if line.startswith('#') or not line.strip():
        continue
    words = line.split()
    if line.startswith('class '):
        current = words[1]
        classes[current] = 0
    elif line.startswith('  ') and current:
        if words[0] == 'function':
            classes[current] += 1
        elif words[0] == 'variable':
            classes[current] += 2  # the driver reads and writes each field
    else:
        current = None
        if words[0] == 'function':
            functions.append(words[1])

state = 0x2545F491


def next_byte():
    global state
    state = (state * 1103515245 + 12345) & 0x7FFFFFFF
    return (state >> 16) & 0xFF


def write_seed(name, records):
    path = os.path.join(corpus, name)
    if os.path.exists(path):
        return
    data = bytearray(name.encode() + b'\n')
    for function, count in records:
        data += bytes([0, function, count]) + bytes(next_byte() for _ in range(count))
    with open(path + '.tmp', 'wb') as out:
        out.write(data)
    os.replace(path + '.tmp', path)


for name, entries in classes.items():
    if entries:
        write_seed(name, [(i, 1 + i % 3) for i in range(min(entries, 64))])
for name in functions:
    write_seed(name, [(0, count) for count in (0, 1, 2, 3)])
