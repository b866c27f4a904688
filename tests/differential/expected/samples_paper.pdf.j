
A Short Paper on Plain-Text Books
Plain text lasts. A book kept as plain text can be read on any machine, searched
with any tool and put on a CD with hundreds of others.
紙の本をテキストにする
文書をテキストに変換すると、どの機械でも読むことができます。多くの本を一枚のCDにまとめることも
できます。
Conclusion: keep your books as text.