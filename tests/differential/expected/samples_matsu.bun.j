    吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。
    The quick brown fox jumps over the lazy dog; 一九〇五年, Tokyo.
    本書は、古い文書を読みやすいテキストに変えるための手引きです。表と罫線も含み
ます。
    Chapter 2: old word processors kept their text in blocks and cells.
