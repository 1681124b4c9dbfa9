# LCD string tables for a PIC project: one text per line of a .txt file (UTF-8) gives one
# "dt" line per text in the .inc, its comment in Windows-1251 for the assembler. The lines
# are indented so that the assembler does not take "dt" in column 1 for a label.
DISPCODE_CLI ?= dispcode-cli

%.inc: %.txt
	$(DISPCODE_CLI) lcd --max 16 --encoding cp1251 < $< > $@.tmp
	sed 's/^/\t/' $@.tmp > $@
	rm -f $@.tmp
