$B8cGZ$OG-$G$"$k!#L>A0$O$^$@L5$$!#$I$3$G@8$l$?$+$H$s$H8+Ev$,$D$+$L!#(B
The quick brown fox jumps over the lazy dog; $B0l6e!;8^G/(B, Tokyo.
$BK\=q$O!"8E$$J8=q$rFI$_$d$9$$%F%-%9%H$KJQ$($k$?$a$N<j0z$-$G$9!#I=$H7S@~$b4^$_$^$9!#(B
Chapter 2: old word processors kept their text in blocks and cells.
$B||(B1)
