"""Finding the documents to convert.

Paths are handled as the operating system gives them (``os.fsencode`` /
``os.fsdecode``), so names that are not valid UTF-8 survive the trip to
scrivo unchanged. Hidden entries (names starting with a dot) are left out, as
scrivo's own wildcards leave them out.
"""

import os
import stat
import sys


def _record(path, error):
    """A failed record for something that is not a document scrivo could see."""
    return {"path": path, "format": "unknown", "ok": False, "error": error,
            "text": "", "bytes": 0, "seconds": 0.0}


def list_documents(paths, follow_links=False):
    """Returns (documents, problems): documents as (absolute path, size) pairs
    in a stable order, problems as failed records for folders that could not
    be read.

    A path given is a document as named, even a link. In the folders given,
    the walk takes regular files, as ``find -type f`` does: a symbolic link
    (which another user may have planted in a shared folder) is skipped, as
    are FIFOs, sockets and devices. With `follow_links`, links to files and
    folders are followed (each folder walked once, so a loop ends)."""
    documents = []
    problems = []
    for given in paths:
        top = os.path.abspath(given)
        if not os.path.isdir(top):
            documents.append((top, _size(top)))
            continue

        def unreadable(error, problems=problems):
            problems.append(_record(error.filename or top, "cannot list folder: " + error.strerror))

        seen = set()
        for folder, subfolders, files in os.walk(top, onerror=unreadable, followlinks=follow_links):
            if follow_links:
                try:
                    identity = (os.stat(folder).st_dev, os.stat(folder).st_ino)
                except OSError:
                    subfolders[:] = []
                    continue
                if identity in seen:
                    subfolders[:] = []
                    continue
                seen.add(identity)
            subfolders[:] = sorted(d for d in subfolders if not d.startswith("."))
            for name in sorted(files):
                if name.startswith("."):
                    continue
                path = os.path.join(folder, name)
                if _is_document(path, follow_links):
                    documents.append((path, _size(path)))
    return documents, problems


def _is_document(path, follow_links):
    try:
        mode = os.stat(path).st_mode if follow_links else os.lstat(path).st_mode
    except OSError:
        return False  # gone, or a link to nothing
    return stat.S_ISREG(mode)


def read_file_list(source):
    """Paths named one per line in a file, or on standard input for "-"."""
    if source == "-":
        data = sys.stdin.buffer.read()
    else:
        with open(source, "rb") as handle:
            data = handle.read()
    names = []
    for line in data.split(b"\n"):
        if line.endswith(b"\r"):
            line = line[:-1]
        if line:
            names.append(os.fsdecode(line))
    return names


def _size(path):
    try:
        return os.stat(path).st_size
    except OSError:
        # Gone or unreadable: scrivo gives it its record with the reason.
        return 0
