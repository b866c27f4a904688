Click to edit the title text format
Click to edit the outline text format
Second Outline Level
Third Outline Level
Fourth Outline Level
Fifth Outline Level
Sixth Outline Level
Seventh Outline Level
Quarterly Report
Sales grew by 12%
Costs fell
in every region
四半期報告
売上は12%増加
コストは減少
Mixed 日本語 Title
English bullet
日本語の箇条書き
Mention the new office
新しい事務所について話す
Notes ノート
