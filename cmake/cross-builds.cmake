# Builds the DOS and Windows programs beside the host program, from the
# same sources, each through its own toolchain file, as the presets dos and
# windows do on their own.
include(ExternalProject)

function(korval_cross_build target toolchain build_type)
    ExternalProject_Add(korval_${target}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/${target}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
                   -DKORVAL_TARGET=${target} -DCMAKE_BUILD_TYPE=${build_type} -DBUILD_TESTING=OFF
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
endfunction()

korval_cross_build(dos dos-toolchain.cmake MinSizeRel)
korval_cross_build(windows windows-toolchain.cmake Release)
set(KORVAL_DOS_DIR ${PROJECT_BINARY_DIR}/dos)
set(KORVAL_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)
