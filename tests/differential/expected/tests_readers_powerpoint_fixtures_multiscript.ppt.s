Click to edit Master title style
Click to edit Master text styles
Second level
Third level
Fourth level
Fifth level
Multiscript
Caf? r?sum? costs ?5 ? 2024 ? ? bullet na?ve \ Stra?e ??d? ƒ£ƒÉƒÉ?ƒÂƒ¿ ’†•¶?‘Ì ??? “ú–{Œê
„P„‚„y„r„u„„, „}„y„‚! ƒ£ƒÉƒÉƒÅƒËƒÇƒÈ?: ƒ¿ƒÀƒÁƒÂƒÃ. Polski: za???? g??l? ja??.
Arrows © ¨ ª « Ë Ì and math ‡” ã ‡ ‚ ? ? } ~ € ç İ and gsmarth equotesf c ’ ‹ ˜ ?
Emoji-free supplementary: ? ?–ì‰Æ
