Quarterly report
The library opened on Monday. Visit our site for hours.
Apples	12
Pears	7
日本語の文書です。漢字かんじを読みます。
Last line.
