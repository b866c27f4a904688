$B8cGZ$OG-$G$"$k!#L>A0$O$^$@L5$$!#(B
I am a cat. As yet I have no name.
¶À¶Å $B$b(B $B$R$i$,$J(B $B$b(B $B4A;z(B $B$b!#(B
