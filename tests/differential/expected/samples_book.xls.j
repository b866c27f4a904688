
[Prices]
Item	Count	Price	Share	Date	Total	Label
りんご	12	98.50	12.5%	2001-04-19	1182	0
Pears and plums	-3	0.25	98.5%	2026-12-15	-0.75	FALSE
3.14159			東京都 Tokyo
[メモ]
Second sheet	1000000
A note for the reader
