  図書館の案内
     EQ * jc3 * "Font:DejaVu Sans" * hps12 oal(sup 10(かんじ),漢字) の読み方。
   ページ  PAGE  1です。
 