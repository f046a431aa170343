"""Unformatted Fortran files from Python.

The records are read and written by the zetrun run-time's own record
readers and number conversions (``libzetrun_unf.so``, loaded with ctypes),
so a file reads here exactly as a Fortran program linked with the run-time
reads it: VARIABLE, SEGMENTED, FIXED, STREAM and BLOCKED layouts, either
byte order, and reals in the MOR, IBM and CRAY formats.

    import zetrun
    with zetrun.open_unformatted("run.dat") as f:       # layout guessed
        for rec in f:                                    # rec is bytes
            n, x = rec.read("i4", 3, "f8")               # an int, 3 reals

    with zetrun.open_unformatted("out.dat", "w", layout="SEGMENTED",
                                 convert="BIG_ENDIAN") as f:
        f.write("i4", 42, "f8", [1.0, 2.0, 3.0])

numpy is optional: when it is installed, counted items come back as arrays
(views of the record's bytes, read-only when the file's numbers are the
machine's own; copy() gives a writable one).
"""

import ctypes
import ctypes.util
import os
import struct

try:  # pragma: no cover - depends on the installation
    import numpy as _np
except ImportError:  # pragma: no cover
    _np = None

__all__ = ["open_unformatted", "Reader", "Writer", "Record", "UnformattedError"]


class UnformattedError(Exception):
    """A file that cannot be opened, a damaged record, or a value that the
    file's number format cannot hold."""


def _find_library():
    path = os.environ.get("ZETRUN_UNF_LIBRARY")
    if path:
        return path
    here = os.path.dirname(os.path.abspath(__file__))
    beside = os.path.join(here, "libzetrun_unf.so")
    if os.path.exists(beside):
        return beside
    return ctypes.util.find_library("zetrun_unf") or "libzetrun_unf.so"


_lib = None


def _library():
    global _lib
    if _lib is None:
        lib = ctypes.CDLL(_find_library())
        vp, cp, u32, u64 = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint32, ctypes.c_uint64
        lib.zr_unf_error.restype = cp
        lib.zr_unf_open.argtypes = [cp, cp, cp, cp, u32]
        lib.zr_unf_open.restype = vp
        lib.zr_unf_layout.argtypes = [vp]
        lib.zr_unf_layout.restype = cp
        lib.zr_unf_convert.argtypes = [vp]
        lib.zr_unf_convert.restype = cp
        lib.zr_unf_recl.argtypes = [vp]
        lib.zr_unf_recl.restype = u32
        lib.zr_unf_set_stream_group.argtypes = [vp, u32]
        lib.zr_unf_next.argtypes = [vp, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(u64),
                                    ctypes.POINTER(u64)]
        lib.zr_unf_peek_size.argtypes = [vp]
        lib.zr_unf_peek_size.restype = ctypes.c_int64
        lib.zr_unf_next_into.argtypes = [vp, ctypes.c_void_p, u64, ctypes.POINTER(u64)]
        lib.zr_unf_take_pending.argtypes = [vp, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(u64),
                                            ctypes.POINTER(u64)]
        lib.zr_unf_next_batch.argtypes = [vp, ctypes.c_void_p, u64, ctypes.c_void_p, ctypes.c_void_p, u32]
        lib.zr_unf_record_offset.argtypes = [vp]
        lib.zr_unf_record_offset.restype = u64
        lib.zr_unf_write.argtypes = [vp, ctypes.c_void_p, u64]
        lib.zr_unf_to_native.argtypes = [cp, cp, ctypes.c_void_p, u64]
        lib.zr_unf_from_native.argtypes = [cp, cp, ctypes.c_void_p, u64]
        lib.zr_unf_close.argtypes = [vp]
        _lib = lib
    return _lib


def _error():
    return UnformattedError(_library().zr_unf_error().decode("utf-8", "replace"))


# dtype -> (item name of the run-time, bytes, struct code, numpy dtype)
_TYPES = {
    "i1": ("I1", 1, "b", "i1"), "i2": ("I2", 2, "h", "i2"), "i4": ("I4", 4, "i", "i4"),
    "i8": ("I8", 8, "q", "i8"), "u1": ("I1", 1, "B", "u1"), "u2": ("I2", 2, "H", "u2"),
    "u4": ("I4", 4, "I", "u4"), "u8": ("I8", 8, "Q", "u8"),
    "l1": ("L1", 1, "b", "i1"), "l2": ("L2", 2, "h", "i2"), "l4": ("L4", 4, "i", "i4"),
    "l8": ("L8", 8, "q", "i8"),
    "f4": ("R4", 4, "f", "f4"), "f8": ("R8", 8, "d", "f8"),
    "c8": ("C8", 8, "ff", "c8"), "c16": ("C16", 16, "dd", "c16"),
}


def _type_of(dtype):
    d = str(dtype).lower().lstrip("<>=|")
    if d in _TYPES:
        return d, _TYPES[d]
    if d[:1] in ("s", "a") and d[1:].isdigit() and int(d[1:]) > 0:
        n = int(d[1:])
        return "S", ("A%d" % n, n, "%ds" % n, "S%d" % n)
    raise ValueError("unknown item type %r (use i1..i8, u1..u8, l1..l8, f4, f8, c8, c16, S<n>)" % (dtype,))


def _parse(args):
    """(dtype, count or None) pairs from 'i4', 3, 'f8', ..."""
    out, count = [], None
    for a in args:
        if isinstance(a, int) and not isinstance(a, bool):
            if a < 0:
                raise ValueError("a count must not be negative")
            count = a
        else:
            out.append((_type_of(a), count))
            count = None
    if count is not None:
        raise ValueError("a count must come before its item type")
    return out


def _items_text(parsed):
    return ",".join(("%d%s" % (c, t[1][0]) if c is not None else t[1][0])
                    for t, c in parsed if c != 0)


def _unpack(kind, info, count, buf, at):
    name, size, code, npt = info
    n = 1 if count is None else count
    if kind == "S":
        vals = [bytes(buf[at + k * size: at + (k + 1) * size]) for k in range(n)]
    elif _np is not None and count is not None:
        # A view of the record's bytes, without a copy: read-only for a
        # record in the machine's own format (copy() gives a writable one).
        arr = _np.frombuffer(buf, dtype=npt, count=n, offset=at)
        if kind[0] == "l":
            arr = arr != 0
        return arr, at + n * size
    else:
        vals = list(struct.unpack_from("=" + code * n, buf, at))
        if kind in ("c8", "c16"):
            vals = [complex(vals[2 * k], vals[2 * k + 1]) for k in range(n)]
        if kind[0] == "l":
            vals = [v != 0 for v in vals]
    if count is None:
        return vals[0], at + size
    return vals, at + n * size


_BATCH_BYTES = 1 << 18
_BATCH_RECORDS = 4096

# Item lists already taken apart, by the arguments of read().
_plans = {}


def _plan(args):
    parsed = _parse(args)
    size = sum(t[1][1] * (1 if c is None else c) for t, c in parsed)
    whole = None
    plain = all(kind[0] in "iuf" for (kind, _), _ in parsed)
    if plain and (_np is None or all(c is None for _, c in parsed)):
        code = "".join(info[2] * (1 if c is None else c) for (_, info), c in parsed)
        whole = (struct.Struct("=" + code), [c for _, c in parsed])
    return parsed, size, _items_text(parsed).encode(), whole


class Record(bytes):
    """One record's bytes as they lie in the file; read() takes typed values
    from it one after the other."""

    position = 0
    number = 0
    offset = 0
    _fmt = (b"NATIVE", True)

    def read(self, *args):
        """read('i4', 3, 'f8') -> (int, three reals): each type in turn,
        a count before a type for that many values (a list, or a numpy
        array when numpy is installed). A single type gives its value (or
        values) alone."""
        plan = _plans.get(args)
        if plan is None:
            plan = _plans[args] = _plan(args)
        parsed, size, text, whole = plan
        start = self.position
        if start + size > len(self):
            raise UnformattedError("record %d at offset %d holds %d bytes, the items need %d from byte %d"
                                   % (self.number, self.offset, len(self), size, start))
        convert, native = self._fmt
        if native:
            # The file's numbers are the machine's own: nothing to convert.
            buf, at = self, start
        else:
            buf, at = bytearray(self[start:start + size]), 0
            if text and size:
                cbuf = (ctypes.c_char * size).from_buffer(buf)
                if _library().zr_unf_to_native(convert, text, cbuf, size) != 0:
                    raise _error()
        self.position = start + size
        if whole is not None:
            # Plain numbers: one unpack for the list, then cut by the counts.
            st, counts = whole
            flat = st.unpack_from(buf, at)
            if len(counts) == 1:
                return flat[0] if counts[0] is None else list(flat)
            values, k = [], 0
            for c in counts:
                if c is None:
                    values.append(flat[k])
                    k += 1
                else:
                    values.append(list(flat[k:k + c]))
                    k += c
            return tuple(values)
        values = []
        for (kind, info), count in parsed:
            v, at = _unpack(kind, info, count, buf, at)
            values.append(v)
        return values[0] if len(values) == 1 else tuple(values)

    def rest(self):
        """The bytes not yet read."""
        return bytes(self[self.position:])


class Reader:
    """The records of a file, in order."""

    def __init__(self, path, layout=None, convert=None, recl=0, stream_record=0):
        lib = _library()
        self._h = lib.zr_unf_open(os.fsencode(path), b"r", layout and layout.encode(),
                                  convert and convert.encode(), recl or 0)
        if not self._h:
            raise _error()
        if stream_record:
            lib.zr_unf_set_stream_group(self._h, stream_record)
        self.layout = lib.zr_unf_layout(self._h).decode()
        self.convert = lib.zr_unf_convert(self._h).decode()
        self.recl = lib.zr_unf_recl(self._h)
        self._count = 0
        # How the records' numbers are converted: the format's name, and
        # whether they are the machine's own already.
        self._fmt = (self.convert.encode(), self.convert in ("NATIVE", "LITTLE_ENDIAN"))
        # Records come from the library in batches: one call for many small
        # records.
        self._buf = ctypes.create_string_buffer(_BATCH_BYTES)
        self._sizes = (ctypes.c_uint64 * _BATCH_RECORDS)()
        self._offsets = (ctypes.c_uint64 * _BATCH_RECORDS)()
        self._batch = []
        self._at = 0

    def __iter__(self):
        return self

    def __next__(self):
        rec = self.next_record()
        if rec is None:
            raise StopIteration
        return rec

    def _fill(self):
        lib = _library()
        n = lib.zr_unf_next_batch(self._h, self._buf, _BATCH_BYTES, self._sizes, self._offsets, _BATCH_RECORDS)
        if n == -2:
            # A large record: copied once, from where the library holds it.
            data, size, offset = ctypes.c_void_p(), ctypes.c_uint64(), ctypes.c_uint64()
            lib.zr_unf_take_pending(self._h, ctypes.byref(data), ctypes.byref(size), ctypes.byref(offset))
            rec = Record((ctypes.c_char * size.value).from_address(data.value))
            self._count += 1
            rec.number = self._count
            rec.offset = offset.value
            rec._fmt = self._fmt
            self._batch, self._at = [rec], 0
            return
        if n < 0:
            raise _error()
        sizes = self._sizes[:n]
        view = memoryview(self._buf)
        batch, at, number = [], 0, self._count
        fmt, offsets = self._fmt, self._offsets
        for k in range(n):
            rec = Record(view[at:at + sizes[k]])
            at += sizes[k]
            number += 1
            rec.number = number
            rec.offset = offsets[k]
            rec._fmt = fmt
            batch.append(rec)
        self._count = number
        self._batch, self._at = batch, 0

    def next_record(self):
        """The next Record, or None at the end of the file."""
        if self._at == len(self._batch):
            if not self._h:
                raise ValueError("the file is closed")
            self._fill()
            if not self._batch:
                return None
        rec = self._batch[self._at]
        self._at += 1
        return rec

    def read_array(self, dtype):
        """The next record as one numpy array of dtype, or None at the end
        of the file. A large VARIABLE record is read straight from the file
        into the array."""
        if _np is None:
            raise RuntimeError("read_array needs numpy")
        kind, info = _type_of(dtype)
        if self._at < len(self._batch) or not self._h:
            rec = self.next_record()
        else:
            lib = _library()
            n = lib.zr_unf_peek_size(self._h)
            if n < 0:
                rec = self.next_record()
            else:
                if n % info[1]:
                    raise UnformattedError("record %d holds %d bytes, not a whole number of %s"
                                           % (self._count + 1, n, dtype))
                arr = _np.empty(n // info[1], dtype=info[3])
                offset = ctypes.c_uint64()
                r = lib.zr_unf_next_into(self._h, arr.ctypes.data, n, ctypes.byref(offset))
                if r == 0:
                    return None
                if r < 0:
                    raise _error()
                self._count += 1
                convert, native = self._fmt
                if not native and n and kind != "S":
                    items = ("%d%s" % (arr.size, info[0])).encode()
                    if lib.zr_unf_to_native(convert, items, arr.ctypes.data, n) != 0:
                        raise _error()
                return arr
        if rec is None:
            return None
        if len(rec) % info[1]:
            raise UnformattedError("record %d holds %d bytes, not a whole number of %s"
                                   % (rec.number, len(rec), dtype))
        return rec.read(len(rec) // info[1], dtype)

    def close(self):
        if self._h:
            _library().zr_unf_close(self._h)
            self._h = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter may be shutting down
            pass


def _pack(kind, info, value):
    name, size, code, npt = info
    if _np is not None and isinstance(value, _np.ndarray):
        return value.astype(npt, copy=False).tobytes(), value.size
    if kind == "S":
        vals = [value] if isinstance(value, (bytes, bytearray, str)) else list(value)
        out = b""
        for v in vals:
            b = v.encode() if isinstance(v, str) else bytes(v)
            out += b[:size].ljust(size, b" ")
        return out, len(vals)
    scalar = not isinstance(value, (list, tuple, range))
    vals = [value] if scalar else list(value)
    if kind in ("c8", "c16"):
        flat = []
        for v in vals:
            flat += [complex(v).real, complex(v).imag]
        return struct.pack("=" + code[0] * len(flat), *flat), len(vals)
    if kind[0] == "l":
        vals = [-1 if v else 0 for v in vals]
    return struct.pack("=" + code * len(vals), *vals), len(vals)


class Writer:
    """Writes records one at a time in the file's layout and number format."""

    def __init__(self, path, layout=None, convert=None, recl=0):
        lib = _library()
        self._h = lib.zr_unf_open(os.fsencode(path), b"w", layout and layout.encode(),
                                  convert and convert.encode(), recl or 0)
        if not self._h:
            raise _error()
        self.layout = lib.zr_unf_layout(self._h).decode()
        self.convert = lib.zr_unf_convert(self._h).decode()
        self._convert = self.convert.encode()

    def write(self, *args):
        """write('i4', 42, 'f8', [1.0, 2.0]): one record of typed values,
        each type followed by a value or a sequence (or numpy array) of
        values, converted to the file's number format. Nothing is written
        when a value cannot be held in it."""
        if len(args) % 2:
            raise ValueError("write takes pairs of an item type and its value")
        data, items = b"", []
        for i in range(0, len(args), 2):
            kind, info = _type_of(args[i])
            b, n = _pack(kind, info, args[i + 1])
            data += b
            if n:
                items.append("%d%s" % (n, info[0]))
        buf = bytearray(data)
        cbuf = (ctypes.c_char * len(buf)).from_buffer(buf) if buf else None
        lib = _library()
        if items and lib.zr_unf_from_native(self._convert, ",".join(items).encode(), cbuf, len(buf)) != 0:
            raise _error()
        if lib.zr_unf_write(self._h, cbuf, len(buf)) != 0:
            raise _error()

    def write_bytes(self, data):
        """One record of raw bytes, written as they are."""
        buf = bytearray(data)
        cbuf = (ctypes.c_char * len(buf)).from_buffer(buf) if buf else None
        if _library().zr_unf_write(self._h, cbuf, len(buf)) != 0:
            raise _error()

    def close(self):
        if self._h:
            h, self._h = self._h, None
            if _library().zr_unf_close(h) != 0:
                raise _error()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter may be shutting down
            pass


def open_unformatted(path, mode="r", layout=None, convert=None, recl=0):
    """A Reader (mode 'r': layout and convert guessed from the file when not
    given) or a Writer (mode 'w': VARIABLE and NATIVE unless given).
    layout: VARIABLE, SEGMENTED, FIXED, STREAM, STREAM_LF, STREAM_CR or
    BLOCKED; convert: NATIVE, LITTLE_ENDIAN, BIG_ENDIAN, MORG, MORD, IBM,
    CRAY, FDX or FGX; recl: the record length of FIXED files in bytes."""
    if mode == "r":
        return Reader(path, layout, convert, recl)
    if mode == "w":
        return Writer(path, layout, convert, recl)
    raise ValueError("mode must be 'r' or 'w'")
