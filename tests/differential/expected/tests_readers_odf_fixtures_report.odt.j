Harvest report ? 収穫報告
Report on the harvest
The first paragraph, in English. It goes on.
東京都の天気は晴れです。
Kept and inserted text.
apples
りんご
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
Page 1
