# fish completion for dispcode-cli: commands, options and option values.

set -l commands lcd reorder remap show font
complete -c dispcode-cli -f
complete -c dispcode-cli -n "not __fish_seen_subcommand_from $commands" -a lcd -d 'LCD table lines'
complete -c dispcode-cli -n "not __fish_seen_subcommand_from $commands" -a reorder -d 'Rewrite pattern lines into another order'
complete -c dispcode-cli -n "not __fish_seen_subcommand_from $commands" -a remap -d 'Rewrite the segment literals of sources'
complete -c dispcode-cli -n "not __fish_seen_subcommand_from $commands" -a show -d 'Draw the digit a pattern lights'
complete -c dispcode-cli -n "not __fish_seen_subcommand_from $commands" -a font -d 'A seven-segment font in the display order'
complete -c dispcode-cli -n "not __fish_seen_subcommand_from $commands" -l version -d 'Print the version'
complete -c dispcode-cli -s h -l help -d 'Print the help'

complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l format -x -a 'dt db retlw c cstring' -d 'Output syntax'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l rom -x -a 'cyrillic a00 a02' -d 'The module\'s character generator'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l max -x -a '16 20 40' -d 'Refuse longer texts'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l nul -d 'Append the code 0x00'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l escapes -d 'Read \xNN as a display code'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l strict -d 'Refuse characters shown as blanks'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l cgram -d 'Show what the ROM lacks from CGRAM glyphs'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l glyphs -r -F -d 'Glyphs of your own'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l preview -d 'Draw the glyphs on standard error'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd' -l ascii-art -d 'Draw the preview in # and .'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd reorder' -l input-encoding -x -a 'utf-8 cp1251' -d 'Code page of the input'
complete -c dispcode-cli -n '__fish_seen_subcommand_from lcd reorder' -l encoding -x -a 'utf-8 cp1251' -d 'Code page of the output'

complete -c dispcode-cli -n '__fish_seen_subcommand_from reorder remap' -l to -x -a 'abcdefgp pgfedcba' -d 'The new segment order'
complete -c dispcode-cli -n '__fish_seen_subcommand_from reorder remap' -l from -x -a 'abcdefgp pgfedcba' -d 'The current segment order'
complete -c dispcode-cli -n '__fish_seen_subcommand_from reorder remap' -l invert -d 'Flip 0 and 1, for common anode'
complete -c dispcode-cli -n '__fish_seen_subcommand_from reorder remap' -F

complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l lang -x -a 'c asm' -d 'The language of the sources'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l hex -d 'Also rewrite hexadecimal literals'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l dec -d 'Also rewrite decimal literals'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l everywhere -d 'Rewrite in all code, not only the tables'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l match -x -a 'retlw' -d 'Rewrite only lines that match'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -s i -l in-place -d 'Rewrite each file in place'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l backup -x -a '.orig .bak' -d 'Keep the old file with this suffix'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l verbose -d 'Name the table literals left, count the changes'
complete -c dispcode-cli -n '__fish_seen_subcommand_from remap' -l check -d 'Change nothing, exit 1 if anything would'

complete -c dispcode-cli -n '__fish_seen_subcommand_from show' -l order -x -a 'abcdefgp pgfedcba' -d 'The segment order of the line'

complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l order -x -a 'abcdefgp pgfedcba' -d 'The display segment order'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l invert -d 'Lit segments as 0, for common anode'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l chars -x -a '0123456789 0123456789AbCdEF' -d 'The characters of the table'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l ascii -d 'A table of 128 entries by character code'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l format -x -a 'c arduino retlw dt db lines' -d 'Output syntax'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l radix -x -a 'bin hex' -d 'Binary or hexadecimal literals'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l name -x -d 'The name of the array'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l blank -d 'Characters without a glyph as all off'
complete -c dispcode-cli -n '__fish_seen_subcommand_from font' -l encoding -x -a 'utf-8 cp1251' -d 'Code page of the output'
