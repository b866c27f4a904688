"""The work of one partition, run on a Dask worker."""

import json
import mmap
import os
import subprocess
import tempfile
import time

from .outfolder import create_temporary


class PartitionFailed(RuntimeError):
    """scrivo ended without a record for every document; Dask retries."""


def convert_partition(index, paths, scrivo, out_dir, timeout, max_memory, run=None):
    """Converts `paths` with ``scrivo --json --isolate`` (the list goes to its
    standard input, NUL-separated: no shell, no length limit) and writes the
    records to ``out_dir/part-NNNNN.jsonl``, replacing any earlier attempt.
    The records go to a file created exclusively under a random name in
    `out_dir`, renamed into place when whole.

    Returns the partition's statistics. Raises PartitionFailed when scrivo
    does not give one record per document, so that the partition is retried.
    `run` names the run: when the runner, interrupted, calls
    stop_partitions(run) on the workers, scrivo is ended (it ends its own
    workers), its file removed, and a partition not yet started does not start.
    """
    name = "part-%05d.jsonl" % index
    names = b"".join(os.fsencode(path) + b"\0" for path in paths)
    command = [scrivo, "--json", "--isolate", "--null", "--files-from=-",
               "--timeout=%d" % timeout, "--max-memory=%d" % max_memory]
    started = time.monotonic()
    descriptor, temporary = create_temporary(out_dir, name)
    try:
        with os.fdopen(descriptor, "wb") as output, tempfile.TemporaryFile() as errors:
            returncode = _run(command, names, output, errors, run)
            errors.seek(0)
            messages = errors.read()
        if returncode is None:
            raise PartitionFailed("partition %d: stopped, the run was interrupted" % index)
        stats = _statistics(temporary)
        if returncode != 0 or stats["documents"] != len(paths):
            raise PartitionFailed(
                "partition %d: scrivo exited with %d after %d of %d records: %s"
                % (index, returncode, stats["documents"], len(paths),
                   messages.decode("utf-8", "replace").strip()[-500:]))
        os.replace(temporary, os.path.join(out_dir, name))
    except BaseException:
        try:
            os.unlink(temporary)
        except FileNotFoundError:
            pass
        raise
    stats["index"] = index
    stats["wall_seconds"] = time.monotonic() - started
    return stats


# The runs stopped in this worker process, and how often a running partition
# looks.
_stopped = set()
_STOP_POLL_SECONDS = 0.2


def stop_partitions(run):
    """Run on every worker (Client.run) when the runner is interrupted."""
    _stopped.add(run)


def _run(command, names, output, errors, run):
    """Runs scrivo to its end and returns its exit status, or None when the
    run was stopped (scrivo is then ended). scrivo never outlives this call:
    an error here (the worker being shut down) ends it too."""
    if run in _stopped:
        return None
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=output, stderr=errors,
                               env=scrivo_environment())
    try:
        try:
            process.stdin.write(names)
            process.stdin.close()
        except BrokenPipeError:
            pass  # scrivo ended early: its exit status says why
        while True:
            try:
                return process.wait(timeout=_STOP_POLL_SECONDS if run is not None else None)
            except subprocess.TimeoutExpired:
                if run in _stopped:
                    process.terminate()  # scrivo ends its isolated workers on SIGTERM
                    process.wait()
                    return None
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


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
