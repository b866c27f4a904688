"""The work of one partition, run on a Dask worker."""

import json
import mmap
import os
import subprocess
import time


class PartitionFailed(RuntimeError):
    """scrivo ended without a record for every document; Dask retries."""


def convert_partition(index, paths, scrivo, out_dir, timeout, max_memory):
    """Converts `paths` with ``scrivo --json --isolate`` (the list goes to its
    standard input, NUL-separated: no shell, no length limit) and writes the
    records to ``out_dir/part-NNNNN.jsonl``, replacing any earlier attempt.

    Returns the partition's statistics. Raises PartitionFailed when scrivo
    does not give one record per document, so that the partition is retried.
    """
    target = os.path.join(out_dir, "part-%05d.jsonl" % index)
    temporary = "%s.%s.%d.tmp" % (target, os.uname().nodename, os.getpid())
    names = b"".join(os.fsencode(path) + b"\0" for path in paths)
    command = [scrivo, "--json", "--isolate", "--null", "--files-from=-",
               "--timeout=%d" % timeout, "--max-memory=%d" % max_memory]
    started = time.monotonic()
    with open(temporary, "wb") as output:
        result = subprocess.run(command, input=names, stdout=output, stderr=subprocess.PIPE, check=False,
                                env=scrivo_environment())
    try:
        stats = _statistics(temporary)
        if result.returncode != 0 or stats["documents"] != len(paths):
            raise PartitionFailed(
                "partition %d: scrivo exited with %d after %d of %d records: %s"
                % (index, result.returncode, stats["documents"], len(paths),
                   result.stderr.decode("utf-8", "replace").strip()[-500:]))
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise
    stats["index"] = index
    stats["wall_seconds"] = time.monotonic() - started
    return stats


def scrivo_environment():
    """The worker's environment without the allocator setting Dask's nanny
    gives its workers (MALLOC_TRIM_THRESHOLD_=65536: freed memory is handed
    back to the system at once). scrivo allocates and frees a document's
    buffers for every document; with that setting it spent a fifth more time,
    most of it on page faults. A value the user set differently is kept."""
    environment = dict(os.environ)
    try:
        import dask
        import distributed.config  # noqa: F401 (puts the nanny's settings into dask.config)
        dasks = dask.config.get("distributed.nanny.pre-spawn-environ", {}).get("MALLOC_TRIM_THRESHOLD_")
    except ImportError:
        dasks = None
    if dasks is not None and environment.get("MALLOC_TRIM_THRESHOLD_") == str(dasks):
        del environment["MALLOC_TRIM_THRESHOLD_"]
    return environment


def _fields(records, start, end):
    """The record at records[start:end] without its text. The texts are most of
    the bytes, and copying or parsing them would cost the runner about as much
    as scrivo spends converting; outside strings a quote is never escaped, so
    the keys around the text are found by search, without a copy."""
    text = records.find(b',"text":', start, end)
    numbers = records.rfind(b',"bytes":', start, end)
    if text < 0 or numbers < text:
        return json.loads(records[start:end])
    record = json.loads(records[start:text] + b"}")
    record.update(json.loads(b"{" + records[numbers + 1:end]))
    return record


def _statistics(path):
    stats = {"documents": 0, "ok": 0, "failures": {}, "bytes": 0, "seconds": 0.0, "embedded": 0,
             "embedded_failed": 0}
    if os.path.getsize(path) == 0:
        return stats
    with open(path, "rb") as handle, mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ) as records:
        start = 0
        while start < len(records):
            end = records.find(b"\n", start)
            if end < 0:
                break  # a cut-off last record: the count shows it
            try:
                record = _fields(records, start, end)
            except ValueError:
                break
            start = end + 1
            # The documents inside a document (archive members, attachments)
            # follow its record with their own; the partition's count is of
            # the documents it was given.
            if "container" in record:
                stats["embedded"] += 1
                if not record.get("ok"):
                    stats["embedded_failed"] += 1
                continue
            stats["documents"] += 1
            stats["bytes"] += record.get("bytes", 0)
            stats["seconds"] += record.get("seconds", 0.0)
            if record.get("ok"):
                stats["ok"] += 1
            else:
                reason = record.get("error") or "unknown"
                stats["failures"][reason] = stats["failures"].get(reason, 0) + 1
    return stats
