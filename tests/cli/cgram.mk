# The README's Makefile rule for an MPASM project on an A00 module: each line of a text file
# becomes a table line ending in 0x00, and the CGRAM load table for the letters the ROM lacks
# comes first, between the labels CgramTable and CgramEnd. tests/cli/lcd_rom_test.py runs it.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
.DELETE_ON_ERROR:

DISPCODE_CLI ?= dispcode-cli

%.inc: %.txt
	$(DISPCODE_CLI) lcd --rom a00 --cgram --nul --max 16 --encoding cp1251 < $< \
	    | awk 'BEGIN { print "CgramTable:" } \
	           !/; CGRAM [0-7]: / && !texts++ { print "CgramEnd:"; print "Strings:" } \
	           { print "\t" $$0 }' > $@
