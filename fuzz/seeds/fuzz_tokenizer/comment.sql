/* open
 * more **
**/ SUM(COUNT(x)) LEFT('a', 2)	;
