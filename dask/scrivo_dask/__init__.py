"""Convert very large document collections with scrivo on a Dask cluster.

The documents are listed, split into partitions of balanced total size, and
each partition is converted by ``scrivo --json --isolate`` on a worker; the
records land in ``part-NNNNN.jsonl`` files and a ``_SUMMARY.json``.
"""

from .listing import list_documents, read_file_list
from .partitions import balanced_partitions

__all__ = ["list_documents", "read_file_list", "balanced_partitions"]
