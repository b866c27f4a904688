Click to edit Master title style
Click to edit Master text styles
Second level
Third level
Fourth level
Fifth level
Multiscript
Caf? r?sum? costs ?5 ? 2024 ? ? bullet na?ve ¡½ Stra?e ??d? ¦¥¦Ë¦Ë?¦Ä¦Á ÃæÊ¸?ÂÎ ??? ÆüËÜ¸ì
§±§â§Ú§Ó§Ö§ä, §Þ§Ú§â! ¦¥¦Ë¦Ë¦Ç¦Í¦É¦Ê?: ¦Á¦Â¦Ã¦Ä¦Å. Polski: za???? g??l? ja??.
Arrows ¢« ¢ª ¢¬ ¢­ ¢Í ¢Î and math ­ô ¢å ¡ç ¡â ? ? ¡Þ ¡ß ¡à ¢é ¢ß and ¡Èsmart¡É ¡Æquotes¡Ç ¡Ä ¡ò ¡ë ¡ø ?
Emoji-free supplementary: ? ?Ìî²È
