Quarterly Report
Sales grew by 12%
Costs fell
in every region
Mention the new office
四半期報告
売上は12%増加
コストは減少
新しい事務所について話す
Mixed 日本語 Title
English bullet
日本語の箇条書き
Notes ノート
