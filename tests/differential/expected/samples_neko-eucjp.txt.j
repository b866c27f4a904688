吾輩は猫である。名前はまだ無い。
I am a cat. As yet I have no name.
カタカナ も ひらがな も 漢字 も。
