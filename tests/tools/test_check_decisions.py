#!/usr/bin/env python3
"""The decisions check on small trees: what it refuses, naming file and line, and what it lets be."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_decisions  # noqa: E402

RECORD = """# Decisions

## A group

### D4 Compressed textures
Refused before any GL state changes (DECISIONS D12 names the writes).
Where: `src/Texture.cpp`.

### D12 Files
Where: `src/`, `res/version` (a name the game uses, not a path of the repository).
"""


class Tree:
    def __init__(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def close(self):
        self._dir.cleanup()


class DecisionsCheckTest(unittest.TestCase):
    def setUp(self):
        self.tree = Tree()
        self.tree.write("docs/decisions.md", RECORD)
        self.tree.write("src/Texture.cpp", "// fine\n")

    def tearDown(self):
        self.tree.close()

    def faults(self):
        return check_decisions.check(self.tree.root)

    def test_cited_decisions_with_entries_pass(self):
        self.tree.write("src/Texture.cpp", "    // DECISIONS D4: refused early.\n// Atomic (DECISIONS D12).\n")
        self.tree.write("tools/run.sh", "# DECISIONS D12 keeps writes whole\n")
        self.assertEqual(self.faults(), [])

    def test_a_citation_without_an_entry_names_file_and_line(self):
        self.tree.write("src/Pay.cpp", "int a;\n// The journal (DECISIONS D27) keeps it.\n")
        self.tree.write("README.md", "See DECISIONS D40.\n")
        self.assertEqual(sorted(self.faults()), [
            "README.md:1: DECISIONS D40 has no entry in docs/decisions.md",
            "src/Pay.cpp:2: DECISIONS D27 has no entry in docs/decisions.md",
        ])

    def test_bare_citations_are_refused_in_every_source_kind(self):
        cases = [
            ("src/a.cpp", "// refused early (D4).\n"),
            ("src/b.h", "    // D12: whole or nothing\n"),
            ("tests/c.cpp", "// as D12's rule says\n"),
            ("src/d.lua", "-- kept (D4, D12)\n"),
            ("CMakeLists.txt", "# D12: atomic\n"),
            ("tools/runner", "#!/bin/sh\n# (D4)\n"),
            ("docs/notes.md", "Decision D12 applies.\n"),
        ]
        for path, text in cases:
            self.tree.write(path, text)
        faults = self.faults()
        for path, _ in cases:
            self.assertTrue(any(f.startswith(path + ":") for f in faults), (path, faults))
        self.assertIn('src/b.h:1: "D12:" cites a decision without the one form; write "DECISIONS D12"', faults)
        self.assertEqual(sum(f.startswith("src/d.lua:1:") for f in faults), 2, faults)

    def test_data_that_looks_like_a_citation_is_not_one(self):
        self.tree.write("tests/data.cpp", "\n".join([
            'pay(paid("D1"));',
            'EXPECT_EQ(days(), "A01 B01 D01");',
            "// an offscreen RGBA8/D24/S8 surface",
            "if (code >= 0xD800) {}",
            "const char *name = 'D2';",
            "int D12x = 0; // D3D12-like",
        ]) + "\n")
        self.tree.write("tests/fixtures/order.lua", "-- (D99) is data here\n")
        self.tree.write("build-x/CMakeCache.txt", "")
        self.tree.write("build-x/gen.cpp", "// (D99)\n")
        self.tree.write("sample/pic.png", "(D99)")
        self.assertEqual(self.faults(), [])

    def test_the_record_names_paths_that_exist(self):
        os.remove(os.path.join(self.tree.root, "src/Texture.cpp"))
        self.tree.write("src/Other.cpp", "")
        self.assertEqual(self.faults(), ["docs/decisions.md:7: src/Texture.cpp does not exist"])

    def test_a_missing_record_is_a_fault(self):
        os.remove(os.path.join(self.tree.root, "docs/decisions.md"))
        self.assertEqual(len(self.faults()), 1)
        self.assertIn("docs/decisions.md: missing", self.faults()[0])


if __name__ == "__main__":
    unittest.main()
