
[numbers]
Item	Count	Price	Share	Date
りんご	12	98.5	0.125	2001-04-19
Pears	-3	0.25	0.985	2026-12-15
