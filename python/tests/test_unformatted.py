"""The zetrun package over libzetrun_unf.so: files it writes in every
layout and number format read back with the same values, the exact bytes
of a big-endian VARIABLE file, a file converted by zetrun-unf, damaged
files and values the number format cannot hold."""

import os
import struct
import subprocess
import tempfile
import unittest

import zetrun

TOOL = os.environ.get("ZETRUN_UNF_TOOL")


def var_record(data, big=False):
    w = struct.pack(">I" if big else "<I", len(data))
    return w + data + w


class UnformattedTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_every_layout_and_format_reads_back(self):
        cases = [("VARIABLE", "NATIVE", 0), ("VARIABLE", "BIG_ENDIAN", 0), ("SEGMENTED", "NATIVE", 0),
                 ("BLOCKED", "NATIVE", 0), ("FIXED", "NATIVE", 32), ("VARIABLE", "IBM", 0),
                 ("SEGMENTED", "MORD", 0), ("VARIABLE", "CRAY", 0), ("STREAM", "NATIVE", 0)]
        for layout, convert, recl in cases:
            with self.subTest(layout=layout, convert=convert):
                p = self.path("f.unf")
                with zetrun.open_unformatted(p, "w", layout=layout, convert=convert, recl=recl) as w:
                    for n in range(3):
                        w.write("i4", n - 1, "f8", [0.5 * n, -2.0, 1e10], "S4", "ab")
                if layout == "STREAM":
                    f = zetrun.Reader(p, layout, convert, stream_record=32)
                else:
                    # The layout is guessed; the number format is told.
                    f = zetrun.open_unformatted(p, convert=convert, recl=recl)
                with f:
                    self.assertEqual(f.layout, layout)
                    got = [rec.read("i4", 3, "f8", "S4") for rec in f]
                self.assertEqual(len(got), 3)
                for n, (i, x, s) in enumerate(got):
                    self.assertEqual(i, n - 1)
                    self.assertEqual(list(x), [0.5 * n, -2.0, 1e10])
                    self.assertEqual(s, b"ab  ")

    def test_big_endian_variable_bytes(self):
        p = self.path("be.unf")
        with zetrun.open_unformatted(p, "w", convert="BIG_ENDIAN") as w:
            w.write("i2", 258, "f4", 1.5)
            w.write_bytes(b"")
        with open(p, "rb") as fh:
            self.assertEqual(fh.read(), var_record(struct.pack(">hf", 258, 1.5), True) + var_record(b"", True))
        with zetrun.open_unformatted(p) as f:
            self.assertEqual(f.convert, "BIG_ENDIAN")
            recs = list(f)
        self.assertEqual([bytes(r) for r in recs], [struct.pack(">hf", 258, 1.5), b""])
        self.assertEqual(recs[0].read("i2"), 258)
        self.assertEqual(recs[0].read("f4"), 1.5)
        self.assertEqual((recs[0].offset, recs[1].offset), (0, 14))

    @unittest.skipUnless(TOOL, "zetrun-unf not given")
    def test_reads_what_the_command_converted(self):
        p, q = self.path("a.unf"), self.path("b.unf")
        with zetrun.open_unformatted(p, "w") as w:
            w.write("i4", 7, "f8", [1.25, 3.0])
        subprocess.run([TOOL, "convert", p, q, "--as", "I4,*R8", "--to-layout", "SEGMENTED",
                        "--to-convert", "IBM"], check=True)
        with zetrun.open_unformatted(q, convert="IBM") as f:
            self.assertEqual(f.layout, "SEGMENTED")
            (rec,) = list(f)
        n, x = rec.read("i4", 2, "f8")
        self.assertEqual((n, list(x)), (7, [1.25, 3.0]))

    def test_damaged_file_says_where(self):
        p = self.path("d.unf")
        with open(p, "wb") as fh:
            fh.write(var_record(b"abcd") + struct.pack("<I", 100) + b"xy")
        with zetrun.open_unformatted(p, layout="VARIABLE", convert="NATIVE") as f:
            self.assertEqual(bytes(next(f)), b"abcd")
            with self.assertRaises(zetrun.UnformattedError) as e:
                next(f)
        self.assertEqual(str(e.exception),
                         p + ": record 2 at offset 12: the last 6 bytes are too few for a record's two length words")

    def test_value_the_format_cannot_hold(self):
        p = self.path("ibm.unf")
        with zetrun.open_unformatted(p, "w", convert="IBM") as w:
            with self.assertRaises(zetrun.UnformattedError) as e:
                w.write("f8", [1.0, 1e300])
            w.write("f8", 2.0)
        self.assertIn("value 2: the value 1e+300 is too large for the target format", str(e.exception))
        with zetrun.open_unformatted(p, convert="IBM") as f:
            self.assertEqual([r.read("f8") for r in f], [2.0])

    @unittest.skipUnless(zetrun._np is not None, "numpy is not installed")
    def test_whole_records_as_arrays(self):
        import numpy as np
        big = np.arange(5000, dtype=np.float64) * 0.5   # read straight from the file
        for convert in ("NATIVE", "BIG_ENDIAN", "IBM"):
            with self.subTest(convert=convert):
                p = self.path("a.unf")
                with zetrun.open_unformatted(p, "w", convert=convert) as w:
                    w.write("f8", big)
                    w.write("f8", [1.5, 2.5])
                    w.write("f8", big[::-1].copy())
                    w.write("f8", [3.0])
                with zetrun.open_unformatted(p, convert=convert) as f:
                    a = f.read_array("f8")
                    b = next(f).read(2, "f8")    # records taken one way and the other
                    c = f.read_array("f8")
                    d = f.read_array("f8")
                    self.assertIsNone(f.read_array("f8"))
                self.assertTrue(np.array_equal(a, big))
                self.assertEqual(list(b), [1.5, 2.5])
                self.assertTrue(np.array_equal(c, big[::-1]))
                self.assertEqual(list(d), [3.0])
                with zetrun.open_unformatted(p, convert=convert) as f:
                    with self.assertRaises(zetrun.UnformattedError):
                        f.read_array("S3")           # 40000 bytes are no whole number of them

    def test_reading_past_the_record(self):
        p = self.path("s.unf")
        with zetrun.open_unformatted(p, "w") as w:
            w.write("i4", 1)
        with zetrun.open_unformatted(p) as f:
            rec = next(f)
        with self.assertRaises(zetrun.UnformattedError):
            rec.read("i8")
        with self.assertRaises(ValueError):
            rec.read("q9")


if __name__ == "__main__":
    unittest.main()
