The Little Book
A. Writer
Chapter One
It was a dark and stormy night ― the rain fell in torrents.1
?京 and 東京都の天気は晴れです。
first item
second item
Fruit	Count
apple	3
りんご	5
Except at occasional intervals.
Chapter Two
A line
broken here.
code   block
  indented
