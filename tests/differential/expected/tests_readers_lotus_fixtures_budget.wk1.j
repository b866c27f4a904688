Item	Count	"Price	Share	Bought
Paper	42	\1234.50	12.5%	2024/03/05
Ink	-1	9.88e+04	88%	03月05日
Total	42	3.14	3.5	2024年03月
\-