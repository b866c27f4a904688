$B8cGZ$OG-$G$"$k!#L>A0$O$^$@L5$$!#(J
I am a cat. As yet I have no name.
¶À¶Å $B$b(J $B$R$i$,$J(J $B$b(J $B4A;z(J $B$b!#(J
