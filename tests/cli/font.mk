# The seven-segment font of an MPASM project: a retlw table in the display's wiring, included
# after the computed goto of the table. It depends on the Makefile, which holds the wiring, so
# that a change of the order builds it again; when the run fails, .DELETE_ON_ERROR removes the
# half-written table, which the next make would otherwise take as done.
DISPCODE_CLI ?= dispcode-cli
SEG7_ORDER ?= pgfedcba
.DELETE_ON_ERROR:

seg7_font.inc: Makefile
	$(DISPCODE_CLI) font --order $(SEG7_ORDER) --chars 0123456789AbCdEF- --format retlw > $@
