Annual report
The library opened on Monday. “ú–{Œê‚Ì’i—‚Å‚·B
Item	”—Ê
apples	12
—œ	5
? first point
? second point
Closing words.
Opening hours are posted at the door.
