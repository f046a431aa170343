"""The build backend of the zetrun package: the package is pure Python, so
its wheel is a zip of the package files with their metadata. Keeping the
backend in the source tree lets 'pip install' work without fetching any
build tool."""

import base64
import hashlib
import os
import zipfile

NAME = "zetrun"
VERSION = "0.1.0"
HERE = os.path.dirname(os.path.abspath(__file__))

METADATA = """Metadata-Version: 2.1
Name: zetrun
Version: {v}
Summary: Read and write unformatted Fortran files through the zetrun run-time
Requires-Python: >=3.8
Provides-Extra: numpy
Requires-Dist: numpy; extra == "numpy"
""".format(v=VERSION)

WHEEL = """Wheel-Version: 1.0
Generator: zetrun_build
Root-Is-Purelib: true
Tag: py3-none-any
"""


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def _package_files():
    pkg = os.path.join(HERE, NAME)
    for root, _, files in os.walk(pkg):
        for f in sorted(files):
            if f.endswith(".py"):
                full = os.path.join(root, f)
                yield os.path.relpath(full, HERE).replace(os.sep, "/"), full


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    dist_info = "%s-%s.dist-info" % (NAME, VERSION)
    filename = "%s-%s-py3-none-any.whl" % (NAME, VERSION)
    records = []
    with zipfile.ZipFile(os.path.join(wheel_directory, filename), "w", zipfile.ZIP_DEFLATED) as z:
        for arc, full in _package_files():
            with open(full, "rb") as fh:
                data = fh.read()
            z.writestr(arc, data)
            records.append(_record_line(arc, data))
        for name, text in (("METADATA", METADATA), ("WHEEL", WHEEL)):
            arc = dist_info + "/" + name
            z.writestr(arc, text)
            records.append(_record_line(arc, text.encode()))
        records.append(dist_info + "/RECORD,,")
        z.writestr(dist_info + "/RECORD", "\n".join(records) + "\n")
    return filename


def build_sdist(sdist_directory, config_settings=None):
    import tarfile
    base = "%s-%s" % (NAME, VERSION)
    filename = base + ".tar.gz"
    with tarfile.open(os.path.join(sdist_directory, filename), "w:gz") as t:
        for rel in ("pyproject.toml", "zetrun_build.py"):
            t.add(os.path.join(HERE, rel), base + "/" + rel)
        for arc, full in _package_files():
            t.add(full, base + "/" + arc)
        info = METADATA.encode()
        import io
        ti = tarfile.TarInfo(base + "/PKG-INFO")
        ti.size = len(info)
        t.addfile(ti, io.BytesIO(info))
    return filename
