
日本語のテキストです。
English and 日本語 mixed.
東京都千代田区