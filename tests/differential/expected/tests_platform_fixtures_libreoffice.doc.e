A compound file written by LibreOffice.
