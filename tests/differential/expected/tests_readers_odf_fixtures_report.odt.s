Harvest report ? ûŠn•ñ
Report on the harvest
The first paragraph, in English. It goes on.
“Œ‹“s‚Ì“V‹C‚Í°(‚Í)‚ê‚Å‚·B
Kept and inserted text.
apples
‚è‚ñ‚²
nested item
Item	Count
pears	12
A link text here,   spaced	tabbed
broken line. Date: 12/15/26.
Text in a frame.
Endnote here.
Last paragraph.
A footnote about apples.
An endnote.
Page
