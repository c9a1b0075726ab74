select @a = 1.5e-3, @@rowcount, #t, ##g from x where y = 'it''s' and "q""" /* c
*/ .5 1. 1.e5
