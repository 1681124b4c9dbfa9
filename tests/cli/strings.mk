# LCD string tables for a PIC project: one text per line of a .txt file (UTF-8) gives one
# "dt" line per text in the .inc, its comment in Windows-1251 for the assembler. The lines
# are indented so that the assembler does not take "dt" in column 1 for a label.
# With pipefail a text that is too long fails the whole pipe, and .DELETE_ON_ERROR then removes
# the half-written .inc, so a failed build leaves nothing behind.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
.DELETE_ON_ERROR:

DISPCODE_CLI ?= dispcode-cli

%.inc: %.txt
	$(DISPCODE_CLI) lcd --max 16 --encoding cp1251 < $< | sed 's/^/\t/' > $@
