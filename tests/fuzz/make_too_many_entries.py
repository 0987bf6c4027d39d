#!/usr/bin/python3
# Writes regressions/xlsx/too-many-entries: a ZIP whose central directory lists 10,001 members (one more than the .xlsx reader
# takes), all naming one empty stored member, so that the file stays small. The reader must refuse it and
# free the opened archive.
import os
import struct
import zlib

COUNT = 10001
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, 0, 0, 0, 1, 0) + b"a"
entry = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0) + b"a"
directory = entry * COUNT
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, COUNT, COUNT, len(directory), len(local), 0)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "regressions/xlsx/too-many-entries"), "wb") as f:
    f.write(local + directory + end)
