"""The output folder, which other users may share: every file the runner
makes there is created exclusively under a name no one can guess (never
through a link another user planted) and renamed into place, and the only
names it ever removes are its own."""

import errno
import os
import re
import secrets
import stat

# Everything the runner writes into --out, and nothing else.
_OWN = re.compile(r"part-\d{5}\.jsonl|part-\d{5}\.jsonl\.[^/]+\.tmp|lost-partition-\d{5}\.txt"
                  r"|_SUMMARY\.json|listing-errors\.jsonl|\.scrivo-dask-[0-9a-f]+\.tmp")
_TEMPORARY = re.compile(r"part-\d{5}\.jsonl\.[^/]+\.tmp|\.scrivo-dask-[0-9a-f]+\.tmp")


def is_own_name(name):
    return _OWN.fullmatch(name) is not None


def create_temporary(folder, final_name):
    """Opens a new file beside `final_name` for writing: O_CREAT|O_EXCL|O_NOFOLLOW
    under a random name, so a planted link or file is never written through.
    Returns (descriptor, path). The mode is 0666 less the umask, as a plain
    open() gives: the results stay as readable as before."""
    prefix = final_name + "." if final_name.startswith("part-") else ".scrivo-dask-"
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC
    for _ in range(100):
        path = os.path.join(folder, "%s%s.tmp" % (prefix, secrets.token_hex(8)))
        try:
            return os.open(path, flags, 0o666), path
        except FileExistsError:
            continue
    raise FileExistsError(errno.EEXIST, "no free temporary name", folder)


def write_file(folder, name, data):
    """Writes `data` (bytes) to folder/name through a temporary file renamed
    over it: a link at `name` is replaced, never followed."""
    descriptor, temporary = create_temporary(folder, name)
    try:
        with os.fdopen(descriptor, "wb") as handle:
            handle.write(data)
        os.replace(temporary, os.path.join(folder, name))
    except BaseException:
        _remove(temporary)
        raise


def remove_own_names(folder, temporaries_only=False):
    """Removes the runner's names in `folder`: the results of an earlier run
    (or only the temporaries an attempt cut short left). A link is removed as
    a link, never followed; a folder is left alone, whatever its name."""
    pattern = _TEMPORARY if temporaries_only else _OWN
    for name in os.listdir(folder):
        if pattern.fullmatch(name) is None:
            continue
        path = os.path.join(folder, name)
        try:
            if stat.S_ISDIR(os.lstat(path).st_mode):
                continue
        except FileNotFoundError:
            continue
        _remove(path)


def writable_folder_problem(folder):
    """None when `folder` is (or can be made) a folder the runner can write
    in, else what is wrong, in words."""
    try:
        os.makedirs(folder, exist_ok=True)
    except FileExistsError:
        return "not a folder"
    except OSError as error:
        return error.strerror or str(error)
    if not os.path.isdir(folder):
        return "not a folder"
    try:
        descriptor, probe = create_temporary(folder, "probe")
    except OSError as error:
        return error.strerror or str(error)
    os.close(descriptor)
    _remove(probe)
    return None


def _remove(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
