第一章 Introduction
Plain text lasts
日本語も読める
Speaker notes for the first slide.

Results
Year	Books
2025	120
2026	240

