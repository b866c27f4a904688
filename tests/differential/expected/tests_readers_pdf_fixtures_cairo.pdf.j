
Caf? r?sum? costs ?5 ? 2024 ? ? bullet na?ve $B!=(J Stra?e ??d? $B&%&K&K(J?$B&D&A(J $BCfJ8(J?$BBN(J ???
$BF|K\8l(J
$B'1'b'Z'S'V'd(J, $B'^'Z'b(J! $B&%&K&K&G&M&I&J(J?: $B&A&B&C&D&E(J. Polski: za???? g??l? ja??.
Arrows $B"+(J $B"*(J $B",(J $B"-(J $B"M(J $B"N(J and math $B-t(J $B"e(J $B!g(J $B!b(J ? ? $B!^(J $B!_(J $B!`(J $B"i(J $B"_(J and $B!H(Jsmart$B!I(J $B!F(Jquotes$B!G(J $B!D(J $B!r(J $B!k(J $B!x(J ?
Emoji-free supplementary: ? ?$BLn2H(J