# The `web_site` target of the host build: configures and builds the web page as the `web` preset
# does, in page/; the finished site is ZQ_WEB_SITE. Part of every build in a package build.
find_program(ZQ_EMCC emcc)
set(ZQ_WEB_SITE "${CMAKE_BINARY_DIR}/page/site")
if(ZQ_PACKAGE AND NOT ZQ_EMCC)
    message(FATAL_ERROR "A package build needs Emscripten's emcc for the web page "
                        "(scripts/install-packages scripts/packages-test.txt installs it)")
endif()
if(ZQ_EMCC)
    include(ExternalProject)
    set(exclude_from_all TRUE)
    if(ZQ_PACKAGE)
        set(exclude_from_all FALSE)
    endif()
    ExternalProject_Add(web_site
        SOURCE_DIR "${CMAKE_SOURCE_DIR}"
        BINARY_DIR "${CMAKE_BINARY_DIR}/page"
        CONFIGURE_COMMAND "${CMAKE_COMMAND}" -E chdir <SOURCE_DIR>
                          "${CMAKE_COMMAND}" --preset web -B <BINARY_DIR>
        BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR>
        BUILD_BYPRODUCTS "${ZQ_WEB_SITE}/index.html"
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        EXCLUDE_FROM_ALL ${exclude_from_all}
        USES_TERMINAL_BUILD TRUE)
endif()
