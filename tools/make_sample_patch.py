#!/usr/bin/env python3
"""Makes the resource patch the developer-server stand-in offers the sample: tools/devserver/sample_patch.zip.

An installation whose resources are older than the patch gets it on its first login; once unpacked into
the documents directory it overrides the bundle's files. It changes one visible thing, the release line
the sample's menu shows (res/data/release.txt), and brings resource version 2 (res/version, the last
entry, as the version is what marks a patch done).

Deterministic: stored entries with fixed dates and modes, so the same bytes on every run; the archive is
committed and a test compares it with what this script makes.

Usage: tools/make_sample_patch.py [output file]   (default: tools/devserver/sample_patch.zip)
"""

import os
import sys
import zipfile

VERSION = 2
ENTRIES = [
    ('res/data/release.txt', 'updated by the developer server\n'),
    ('res/version', '%d\n' % VERSION),
]


def write(path):
    temporary = path + '.tmp'
    with zipfile.ZipFile(temporary, 'w', compression=zipfile.ZIP_STORED) as archive:
        for name, text in ENTRIES:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.create_system = 3
            info.external_attr = 0o644 << 16
            archive.writestr(info, text.encode('utf-8'))
    os.replace(temporary, path)


def main(argv):
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'devserver', 'sample_patch.zip')
    write(argv[1] if len(argv) > 1 else default)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
