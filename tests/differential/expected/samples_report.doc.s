Quarterly report
The library opened on Monday. Visit our site for hours.
Apples	12
Pears	7
“ú–{Œê‚Ì•¶‘‚Å‚·BŠ¿š‚©‚ñ‚¶‚ğ“Ç‚İ‚Ü‚·B
Last line.
