‘æˆêÍ Introduction
Plain text lasts
“ú–{Œê‚à“Ç‚ß‚é
Speaker notes for the first slide.

Results
Year	Books
2025	120
2026	240

