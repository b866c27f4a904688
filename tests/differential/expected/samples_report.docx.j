Annual report
The library opened on Monday. 日本語の段落です。
Item	数量
apples	12
梨	5
? first point
? second point
Closing words.
Opening hours are posted at the door.
