Region	Sales
North
South