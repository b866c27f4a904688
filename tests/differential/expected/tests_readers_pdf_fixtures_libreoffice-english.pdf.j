
The quick brown fox jumps over the lazy dog.
Second paragraph with numbers 12345 and punctuation: "quoted", (parenthesised) &
more.