# Run by cmake --install before any file is installed (host.cmake): adds to
# KORVAL_FOLDERS_LIST (install_folders.txt, beside CMake's manifest) each
# folder that the install is about to make, so that the uninstall can take
# away those left empty, and no folder that was there before.
#   KORVAL_FOLDERS       the install's destinations, relative to the prefix
#                        or absolute
#   KORVAL_FOLDERS_LIST  the list, one folder a line, deepest first
# The names are those of the installed system, without DESTDIR, as in the
# manifest; whether a folder is there is asked with DESTDIR in front.
set(listed "")
if(EXISTS "${KORVAL_FOLDERS_LIST}")
    file(STRINGS "${KORVAL_FOLDERS_LIST}" listed)
endif()
foreach(destination ${KORVAL_FOLDERS})
    if(NOT IS_ABSOLUTE "${destination}")
        set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    get_filename_component(folder "${destination}" ABSOLUTE)   # without // or ..
    # Up from the destination to the first folder that is there already.
    set(above "")
    while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" AND NOT folder STREQUAL above)
        list(APPEND listed "${folder}")
        set(above "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES listed)
# Deepest first, so that a folder comes before the one that holds it: each
# depth in turn, from the root's, put in front of those above it.
set(ordered "")
foreach(depth RANGE 1 64)
    foreach(folder ${listed})
        string(REGEX REPLACE "[^/]" "" slashes "${folder}")
        string(LENGTH "${slashes}" folder_depth)
        if(folder_depth EQUAL depth)
            set(ordered "${folder}\n${ordered}")
        endif()
    endforeach()
endforeach()
file(WRITE "${KORVAL_FOLDERS_LIST}" "${ordered}")
