"""The zetrun Python reader against a plain-Python reader of VARIABLE files
(length word, data, length word, as scipy.io.FortranFile reads them) and,
when it is installed, against scipy.io.FortranFile itself: every record of
a file of large records and of a file of many small ones, as bytes and as
typed values. The figures in parentheses are zetrun's time over the other's.

    ZETRUN_UNF_LIBRARY=build/bench/tools/unf/libzetrun_unf.so \\
    PYTHONPATH=python python3 bench/python_reader_bench.py [MB]
"""

import os
import struct
import sys
import tempfile
import time

import zetrun

try:
    from scipy.io import FortranFile
except ImportError:
    FortranFile = None


def plain_records(path):
    with open(path, "rb") as f:
        while True:
            head = f.read(4)
            if not head:
                return
            (n,) = struct.unpack("<I", head)
            data = f.read(n)
            if f.read(4) != head:
                raise ValueError("damaged record")
            yield data


def best_of(fn, runs=3):
    best = None
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        t = time.perf_counter() - t0
        best = t if best is None or t < best else best
    return best


def main():
    mb = int(sys.argv[1]) if len(sys.argv) > 1 else 256
    tmp = tempfile.mkdtemp()
    big, small = os.path.join(tmp, "big.unf"), os.path.join(tmp, "small.unf")
    reals = struct.pack("<131072d", *[i * 0.25 for i in range(131072)])
    with zetrun.open_unformatted(big, "w") as w:
        for _ in range(mb):
            w.write_bytes(reals)
    with zetrun.open_unformatted(small, "w") as w:
        for i in range(200000):
            w.write("i4", i, "f8", [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0])

    def zr_bytes(p):
        return lambda: sum(len(r) for r in zetrun.open_unformatted(p, layout="VARIABLE", convert="NATIVE"))

    def plain_bytes(p):
        return lambda: sum(len(r) for r in plain_records(p))

    def zr_typed_small():
        for r in zetrun.open_unformatted(small, layout="VARIABLE", convert="NATIVE"):
            r.read("i4", 7, "f8")

    def plain_typed_small():
        for r in plain_records(small):
            struct.unpack("<i7d", r)

    def zr_reals_big():
        f = zetrun.open_unformatted(big, layout="VARIABLE", convert="NATIVE")
        while f.read_array("f8") is not None:
            pass
        f.close()

    def scipy_reals_big():
        f = FortranFile(big, "r")
        for _ in range(mb):
            f.read_reals("<f8")
        f.close()

    def scipy_typed_small():
        f = FortranFile(small, "r")
        for _ in range(200000):
            f.read_record("<i4", "<7f8")
        f.close()

    # (what, zetrun, plain Python, scipy)
    rows = [
        ("%d x 1 MiB records, as bytes" % mb, zr_bytes(big), plain_bytes(big), None),
        ("200000 records of 60 bytes, as bytes", zr_bytes(small), plain_bytes(small), None),
        ("200000 records, I4 + 7 R8 each", zr_typed_small, plain_typed_small,
         scipy_typed_small if FortranFile else None),
    ]
    if zetrun._np is not None:
        rows.append(("%d x 1 MiB records, read_array('f8')" % mb, zr_reals_big, None,
                     scipy_reals_big if FortranFile else None))
    print("%-42s %10s %10s %10s" % ("", "zetrun", "plain", "scipy"))
    for name, a, b, c in rows:
        cells = []
        ta = best_of(a)
        for other in (b, c):
            if other is None:
                cells.append("%10s" % "-")
            else:
                t = best_of(other)
                cells.append("%7.0f ms (%.2f)" % (t * 1000, ta / t))
        print("%-42s %7.0f ms %s" % (name, ta * 1000, " ".join(cells)))
    os.remove(big)
    os.remove(small)
    os.rmdir(tmp)


if __name__ == "__main__":
    main()
