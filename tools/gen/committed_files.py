"""Generated files against their committed copies: the generators' --check and their writing.

`files` maps a file's name to its text (written as UTF-8). `path_of` gives the name it is committed
under, `store` the bytes kept on disk for the UTF-8 bytes of a file, and `read_back` the UTF-8 bytes
again from what is kept (both unchanged unless a generator keeps a file in another form).
"""
import os
import shutil
import subprocess
import tempfile


def _same_name(name):
    return name


def _unchanged(name, data):
    return data


def differing(out_dir, files, path_of=_same_name, read_back=_unchanged):
    """The names of the files whose committed copy is missing ("name (missing)") or differs."""
    differ = []
    for name, text in sorted(files.items()):
        path = os.path.join(out_dir, path_of(name))
        if not os.path.isfile(path):
            differ.append(name + " (missing)")
            continue
        with open(path, "rb") as f:
            data = read_back(name, f.read())
        if data != text.encode("utf-8"):
            differ.append(name)
    return differ


def check(out_dir, files, differs, up_to_date, path_of=_same_name, read_back=_unchanged):
    """Exit status of --check: 0 when every file is as committed (saying `up_to_date`), else 1 (saying
    `differs` and the files)."""
    differ = differing(out_dir, files, path_of, read_back)
    if differ:
        print(differs + ": " + ", ".join(differ))
        return 1
    print(up_to_date)
    return 0


def write(out_dir, files, path_of=_same_name, store=_unchanged):
    """Writes every file below out_dir, making it when needed."""
    os.makedirs(out_dir, exist_ok=True)
    for name, text in sorted(files.items()):
        with open(os.path.join(out_dir, path_of(name)), "wb") as f:
            f.write(store(name, text.encode("utf-8")))


class MissingSource(Exception):
    """A source a generator reads is not there; the text names it."""


def read_back_zst(name, data):
    """A committed file's UTF-8 bytes when .zst files are kept compressed (a `read_back`)."""
    if not name.endswith(".zst"):
        return data
    return subprocess.run(["zstd", "-q", "-d", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


def unpack_debs(tmp, packages):
    """Downloads the Debian packages into tmp with apt-get and unpacks them into tmp/tree (returned)."""
    if shutil.which("apt-get") is None or shutil.which("dpkg-deb") is None:
        raise MissingSource("apt-get and dpkg-deb")
    tree = os.path.join(tmp, "tree")
    for pkg in packages:
        r = subprocess.run(["apt-get", "download", pkg], cwd=tmp, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if r.returncode != 0:
            raise MissingSource("Debian package " + pkg + " (apt-get download failed)")
    for name in sorted(os.listdir(tmp)):
        if name.endswith(".deb"):
            subprocess.run(["dpkg-deb", "-x", os.path.join(tmp, name), tree], check=True)
    return tree


def run(argv, render, packages, out_dir, differs, up_to_date, summary, commands=(), path_of=_same_name,
        read_back=_unchanged, store=_unchanged):
    """The command line of a generator of committed files: `render(tree)` makes the files from an
    unpacked source tree, given by --from DIR or else the Debian `packages` unpacked in a temporary
    folder; with
    --check they are compared with the committed copies, else written and the file named `summary`
    printed. `commands` are (program, what to install) pairs needed before anything runs. A missing
    source says "skipped: missing ..." and exits 77 under --check, else 1."""
    checking = "--check" in argv
    source = argv[argv.index("--from") + 1] if "--from" in argv[:-1] else None
    try:
        for program, package in commands:
            if shutil.which(program) is None:
                raise MissingSource("the %s command (%s)" % (program, package))
        if source:
            files = render(source)
        else:
            with tempfile.TemporaryDirectory() as tmp:
                files = render(unpack_debs(tmp, packages))
    except MissingSource as e:
        print("skipped: missing %s" % e)
        return 77 if checking else 1
    if checking:
        return check(out_dir, files, differs, up_to_date, path_of, read_back)
    write(out_dir, files, path_of, store)
    print(files[summary])
    return 0
