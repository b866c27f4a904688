"""python3 -m scrivo_dask [--scheduler ADDRESS] --out DIR [--files-from FILE] PATH..."""

import argparse
import json
import os
import secrets
import shutil
import signal
import sys
import time

from .convert import convert_partition, stop_partitions
from .listing import list_documents, read_file_list
from .outfolder import remove_own_names, write_file, writable_folder_problem
from .partitions import balanced_partitions


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m scrivo_dask",
        description="Convert a large collection of documents with scrivo on a Dask cluster "
                    "into JSON Lines files (part-NNNNN.jsonl) and a _SUMMARY.json.")
    parser.add_argument("paths", nargs="*", metavar="PATH", help="documents and folders (searched recursively)")
    parser.add_argument("--out", required=True, metavar="DIR", help="folder for the results (shared by all workers)")
    parser.add_argument("--files-from", metavar="FILE", help="more documents, one per line ('-': standard input)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler (tcp://host:8786); default: a local cluster")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: one per processor)")
    parser.add_argument("--scrivo", default=os.environ.get("SCRIVO") or shutil.which("scrivo") or "scrivo",
                        help="the scrivo program on the workers (default: $SCRIVO, else scrivo on PATH)")
    parser.add_argument("--timeout", type=int, default=60, help="seconds per document (default 60)")
    parser.add_argument("--max-memory", type=int, default=2048, help="MB per document worker (default 2048)")
    parser.add_argument("--partition-bytes", type=int, default=256 << 20, help="about this many bytes per partition")
    parser.add_argument("--partition-documents", type=int, default=2000, help="at most this many documents per partition")
    parser.add_argument("--retries", type=int, default=2, help="new attempts for a failed partition (default 2)")
    parser.add_argument("--follow-links", action="store_true",
                        help="in folders, convert the files that symbolic links point to (default: links are skipped)")
    arguments = parser.parse_args(argv)
    if not arguments.paths and not arguments.files_from:
        parser.error("no documents: give PATH arguments or --files-from")
    return arguments


def start_client(arguments):
    from distributed import Client, LocalCluster

    if arguments.scheduler:
        return Client(arguments.scheduler), None
    import dask

    # One single-threaded worker process per processor: each runs one
    # partition at a time. The workers are forked from this process, which has
    # imported Dask already: spawning fresh interpreters that import it again
    # cost about a second of every run. Set for the whole run, so that a
    # worker that died is replaced the same way.
    dask.config.set({"distributed.worker.multiprocessing-method": "fork"})
    cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    return Client(cluster), cluster


class Interrupted(BaseException):
    """SIGINT or SIGTERM reached the runner. Not an Exception, as
    KeyboardInterrupt is not: a signal that lands while a partition's result
    is being taken must end the run, not count as that partition failing."""

    def __init__(self, signum):
        super().__init__(signal.Signals(signum).name)
        self.signum = signum


_RUNNER = os.getpid()


def _raise_interrupted(signum, frame):
    if os.getpid() != _RUNNER:
        # A local worker forked after the handler was set: it ends as ever.
        signal.signal(signum, signal.SIG_DFL if signum != signal.SIGINT else signal.default_int_handler)
        os.kill(os.getpid(), signum)
        return
    raise Interrupted(signum)


def run(arguments):
    started = time.monotonic()
    out_dir = os.path.abspath(arguments.out)
    # A folder the results cannot go to is said before any work is done.
    problem = writable_folder_problem(out_dir)
    if problem is not None:
        sys.stderr.write("scrivo_dask: cannot write the results to %s: %s\n" % (arguments.out, problem))
        return 2
    paths = list(arguments.paths)
    if arguments.files_from:
        paths += read_file_list(arguments.files_from)
    documents, problems = list_documents(paths, follow_links=arguments.follow_links)
    remove_own_names(out_dir)
    if problems:
        write_file(out_dir, "listing-errors.jsonl",
                   "".join(json.dumps(record, ensure_ascii=False) + "\n" for record in problems).encode("utf-8"))

    try:
        results, lost, partitions = _convert(arguments, documents, out_dir)
    except Interrupted as interruption:
        remove_own_names(out_dir, temporaries_only=True)
        sys.stderr.write("scrivo_dask: interrupted (%s); the partitions written so far are in %s\n"
                         % (interruption, arguments.out))
        return 128 + interruption.signum
    # Attempts cut short by a lost worker leave their temporary files behind.
    remove_own_names(out_dir, temporaries_only=True)

    summary = summarise(results, problems, lost, partitions, time.monotonic() - started)
    write_file(out_dir, "_SUMMARY.json",
               (json.dumps(summary, indent=2, ensure_ascii=False, sort_keys=True) + "\n").encode("utf-8"))
    print("%d documents, %d converted, %d failed, %d lost, %d partitions (%d lost) in %.1f s; results in %s"
          % (summary["documents"], summary["ok"], summary["documents"] - summary["ok"] - summary["lost_documents"],
             summary["lost_documents"], len(partitions), len(lost), summary["wall_seconds"], arguments.out))
    return 1 if lost else 0


def _convert(arguments, documents, out_dir):
    """Runs every partition; returns (statistics, lost partitions, partitions)."""
    from distributed import as_completed, progress, wait

    client, cluster = start_client(arguments)
    run_name = "scrivo-dask-" + secrets.token_hex(8)
    futures = []
    # Set once the local cluster's workers have started, which keep the
    # handlers they had.
    previous = {signum: signal.signal(signum, _raise_interrupted) for signum in (signal.SIGINT, signal.SIGTERM)}
    try:
        workers = max(len(client.scheduler_info().get("workers", {})), 1)
        partitions = balanced_partitions(documents, workers, arguments.partition_bytes,
                                         arguments.partition_documents)
        futures = [client.submit(convert_partition, index, part, arguments.scrivo, out_dir,
                                 arguments.timeout, arguments.max_memory, run_name,
                                 key="scrivo-partition-%05d" % index, retries=arguments.retries, pure=False)
                   for index, part in enumerate(partitions)]
        if sys.stderr.isatty() and futures:
            progress(futures)
            sys.stderr.write("\n")
        results, lost = [], []
        for future in as_completed(futures):
            try:
                results.append(future.result())
            except Exception as error:  # the partition failed after all its attempts
                index = futures.index(future)
                lost.append({"partition": index, "documents": len(partitions[index]), "error": str(error)})
                write_file(out_dir, "lost-partition-%05d.txt" % index,
                           b"".join(os.fsencode(p) + b"\n" for p in partitions[index]))
        return results, lost, partitions
    except Interrupted:
        # The running partitions end their scrivo (which ends its workers) and
        # remove their files; a partition not yet started does not start.
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        try:
            client.run(stop_partitions, run_name)
            wait(futures, timeout=30)
            client.cancel(futures)
        except Exception:  # noqa: BLE001 (a cluster going away: the clean-up still runs)
            pass
        raise
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
        for signum, handler in previous.items():
            signal.signal(signum, handler)


def summarise(results, problems, lost, partitions, wall_seconds):
    """Every listed document is counted: converted, failed (by reason), or
    lost with its partition."""
    failures = {}
    for stats in results:
        for reason, count in stats["failures"].items():
            failures[reason] = failures.get(reason, 0) + count
    for record in problems:
        failures[record["error"]] = failures.get(record["error"], 0) + 1
    return {
        "documents": sum(len(part) for part in partitions) + len(problems),
        "ok": sum(s["ok"] for s in results),
        "lost_documents": sum(entry["documents"] for entry in lost),
        "failures": failures,
        "bytes": sum(s["bytes"] for s in results),
        "embedded": sum(s.get("embedded", 0) for s in results),
        "embedded_failed": sum(s.get("embedded_failed", 0) for s in results),
        "seconds": round(sum(s["seconds"] for s in results), 3),
        "wall_seconds": round(wall_seconds, 3),
        "partitions": len(partitions),
        # The slowest partitions first: where a run's tail went.
        "partition_seconds": sorted((round(s["wall_seconds"], 3) for s in results), reverse=True)[:20],
        "lost_partitions": lost,
    }


def main(argv=None):
    return run(parse_arguments(sys.argv[1:] if argv is None else argv))


if __name__ == "__main__":
    sys.exit(main())
