# Run inside `cmake --install`: puts zsh's and fish's completions of dispcode-cli where each
# shell looks under the prefix being installed to. The prefix is known only now, since
# `cmake --install --prefix` may change it after configuring.
#
# Debian's zsh reads share/zsh/vendor-completions of /usr, and site-functions of /usr/local,
# as zsh itself does for any prefix. fish reads share/fish/vendor_completions.d of /usr, of
# the user's ~/.local and of the prefixes XDG_DATA_DIRS names, which a console login leaves
# unset; what it always reads besides is /etc/fish/completions, the administrator's folder,
# where an install to /usr/local belongs.
#
# Expects dispcode_completion_dir (the sources) and dispcode_datadir (relative to the prefix).
string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
    set(zsh_dir "${prefix}/${dispcode_datadir}/zsh/vendor-completions")
else()
    set(zsh_dir "${prefix}/${dispcode_datadir}/zsh/site-functions")
endif()
if(prefix STREQUAL "/usr/local")
    set(fish_dir "/etc/fish/completions")
else()
    set(fish_dir "${prefix}/${dispcode_datadir}/fish/vendor_completions.d")
endif()
if(COMMAND dispcode_note_missing_dirs)
    dispcode_note_missing_dirs("${zsh_dir}" "${fish_dir}")
endif()
file(INSTALL DESTINATION "${zsh_dir}" TYPE FILE FILES "${dispcode_completion_dir}/_dispcode-cli")
file(INSTALL DESTINATION "${fish_dir}" TYPE FILE FILES "${dispcode_completion_dir}/dispcode-cli.fish")
