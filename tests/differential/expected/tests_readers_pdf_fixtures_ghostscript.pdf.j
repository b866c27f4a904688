
Ghostscript wrote this page.
Second line: fi fl ligatures, quotes and dashes.
Helvetica line after a gap.
Page two text.