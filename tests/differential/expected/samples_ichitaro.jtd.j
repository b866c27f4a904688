[見出し]吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。
The quick brown fox jumps over the lazy dog; 一九〇五年, Tokyo.
本書は、古い文書を読みやすいテキストに変えるための手引きです。表と罫線も含みます。

図1: 罫線の例
注: generated for tests.
