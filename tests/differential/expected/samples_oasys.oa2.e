¸ãÇÚ¤ÏÇ­¤Ç¤¢¤ë¡£Ì¾Á°¤Ï¤Þ¤ÀÌµ¤¤¡£¤É¤³¤ÇÀ¸¤ì¤¿¤«¤È¤ó¤È¸«Åö¤¬¤Ä¤«¤Ì¡£
The quick brown fox jumps over the lazy dog; °ì¶å¡»¸ÞÇ¯, Tokyo.
ËÜ½ñ¤Ï¡¢¸Å¤¤Ê¸½ñ¤òÆÉ¤ß¤ä¤¹¤¤¥Æ¥­¥¹¥È¤ËÊÑ¤¨¤ë¤¿¤á¤Î¼ê°ú¤­¤Ç¤¹¡£É½¤È·ÓÀþ¤â´Þ¤ß¤Þ¤¹¡£
Chapter 2: old word processors kept their text in blocks and cells.
€€1)
