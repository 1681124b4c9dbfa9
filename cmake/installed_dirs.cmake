# Run inside `cmake --install`: keeps, beside install_manifest.txt, the list of folders that the
# install created (install_dirs.txt, deepest first), so that uninstalling can remove them
# again once they are empty. The manifest names files only, and a folder that was there
# before, such as an empty /usr/local/bin, must stay.
#
# dispcode_note_missing_dirs takes the destinations of the generated install rules before any
# file is written; a rule that picks its folder while installing notes it itself first.

# dispcode_note_missing_dirs([DIR...]): notes each folder on the way to DIR that does not exist
# yet under DESTDIR, named without DESTDIR as the manifest names files. Without arguments,
# takes the destinations of every install rule of the build.
function(dispcode_note_missing_dirs)
    set(dirs ${ARGN})
    if(NOT ARGN)
        file(GLOB_RECURSE scripts "${DISPCODE_BINARY_DIR}/cmake_install.cmake")
        foreach(script IN LISTS scripts)
            file(STRINGS "${script}" lines REGEX "file\\(INSTALL DESTINATION \"")
            foreach(line IN LISTS lines)
                string(REGEX REPLACE ".*file\\(INSTALL DESTINATION \"([^\"]*)\".*" "\\1" dir "${line}")
                # The destinations read "${CMAKE_INSTALL_PREFIX}/bin" and the like.
                string(CONFIGURE "${dir}" dir)
                list(APPEND dirs "${dir}")
            endforeach()
        endforeach()
    endif()
    set(missing ${DISPCODE_MISSING_DIRS})
    if(NOT ARGN)
        dispcode_earlier_dirs(missing)
    endif()
    foreach(dir IN LISTS dirs)
        if(NOT IS_ABSOLUTE "${dir}")
            continue()
        endif()
        while(NOT EXISTS "$ENV{DESTDIR}${dir}")
            list(APPEND missing "${dir}")
            get_filename_component(dir "${dir}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES missing)
    set(DISPCODE_MISSING_DIRS "${missing}" PARENT_SCOPE)
endfunction()

# dispcode_earlier_dirs(VAR): installing again over an install from this build must not forget
# the folders the first one made. Before anything is written, the earlier install is still
# in place when every file of its manifest is there; then its folders are appended to VAR.
# After an uninstall, or with another DESTDIR, they are not the install's to remove.
function(dispcode_earlier_dirs var)
    set(manifest "${DISPCODE_BINARY_DIR}/install_manifest.txt")
    set(record "${DISPCODE_BINARY_DIR}/install_dirs.txt")
    if(NOT EXISTS "${manifest}" OR NOT EXISTS "${record}")
        return()
    endif()
    file(STRINGS "${manifest}" files)
    if(NOT files)
        return()
    endif()
    foreach(f IN LISTS files)
        if(NOT EXISTS "$ENV{DESTDIR}${f}")
            return()
        endif()
    endforeach()
    file(STRINGS "${record}" earlier)
    set(${var} ${${var}} ${earlier} PARENT_SCOPE)
endfunction()

# dispcode_record_created_dirs(): after the last rule, writes install_dirs.txt: the noted
# folders that now exist.
function(dispcode_record_created_dirs)
    set(record "${DISPCODE_BINARY_DIR}/install_dirs.txt")
    set(existing "")
    foreach(dir IN LISTS DISPCODE_MISSING_DIRS)
        if(IS_DIRECTORY "$ENV{DESTDIR}${dir}")
            list(APPEND existing "${dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES existing)
    # A folder's path is longer than its parent's, so longest first puts each folder before
    # the one that holds it, as rmdir needs them.
    set(keyed "")
    foreach(dir IN LISTS existing)
        string(LENGTH "${dir}" n)
        math(EXPR n "100000 + ${n}")
        list(APPEND keyed "${n}|${dir}")
    endforeach()
    list(SORT keyed COMPARE NATURAL ORDER DESCENDING)
    list(TRANSFORM keyed REPLACE "^[0-9]+\\|" "")
    list(JOIN keyed "\n" text)
    if(text)
        string(APPEND text "\n")
    endif()
    file(WRITE "${record}" "${text}")
endfunction()
