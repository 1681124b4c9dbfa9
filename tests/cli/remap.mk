# The font table of a second board, whose display has a common anode and is wired with
# segment a on RB7: the same source with its retlw patterns remapped, every other line kept.
# The result goes to a temporary file first, so that a failed run leaves no half-written
# table behind for the next make to take as done.
DISPCODE_CLI ?= dispcode-cli

%_anode.asm: %.asm
	$(DISPCODE_CLI) remap --from pgfedcba --to abcdefgp --invert --match retlw $< > $@.tmp
	mv $@.tmp $@
