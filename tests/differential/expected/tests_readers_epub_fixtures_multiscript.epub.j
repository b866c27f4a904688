Multiscript
Multiscript
Caf? r?sum? costs ?5 ? 2024 ? ? bullet na?ve $B!=(B Stra?e ??d? $B&%&K&K(B?$B&D&A(B $BCfJ8(B?$BBN(B ??? $BF|K\8l(B
$B'1'b'Z'S'V'd(B, $B'^'Z'b(B! $B&%&K&K&G&M&I&J(B?: $B&A&B&C&D&E(B. Polski: za???? g??l? ja??.
Arrows $B"+(B $B"*(B $B",(B $B"-(B $B"M(B $B"N(B and math $B-t(B $B"e(B $B!g(B $B!b(B ? ? $B!^(B $B!_(B $B!`(B $B"i(B $B"_(B and $B!H(Bsmart$B!I(B $B!F(Bquotes$B!G(B $B!D(B $B!r(B $B!k(B $B!x(B ?
Emoji-free supplementary: ? ?$BLn2H(B
