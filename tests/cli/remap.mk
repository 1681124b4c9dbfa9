# The font table of a second board, whose display has a common anode and is wired with
# segment a on RB7: the same source with its retlw patterns remapped, every other line kept.
# When the run fails, .DELETE_ON_ERROR removes the half-written table, which the next make
# would otherwise take as done; no temporary file is left behind either.
DISPCODE_CLI ?= dispcode-cli
.DELETE_ON_ERROR:

%_anode.asm: %.asm
	$(DISPCODE_CLI) remap --from pgfedcba --to abcdefgp --invert --match retlw $< > $@
