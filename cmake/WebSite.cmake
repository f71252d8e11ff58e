# The `web_site` target of the host build: configures and builds the web page with Emscripten in
# web/; the finished site is ZQ_WEB_SITE. Part of every build in a package build.
find_program(ZQ_EMCMAKE emcmake)
set(ZQ_WEB_SITE "${CMAKE_BINARY_DIR}/web/site")
if(ZQ_PACKAGE AND NOT ZQ_EMCMAKE)
    message(FATAL_ERROR "A package build needs Emscripten's emcmake for the web page "
                        "(scripts/install-packages scripts/packages-test.txt installs it)")
endif()
if(ZQ_EMCMAKE)
    include(ExternalProject)
    set(exclude_from_all TRUE)
    if(ZQ_PACKAGE)
        set(exclude_from_all FALSE)
    endif()
    ExternalProject_Add(web_site
        SOURCE_DIR "${CMAKE_SOURCE_DIR}/frontends/web"
        BINARY_DIR "${CMAKE_BINARY_DIR}/web"
        CONFIGURE_COMMAND "${ZQ_EMCMAKE}" "${CMAKE_COMMAND}" -S <SOURCE_DIR> -B <BINARY_DIR>
                          -G Ninja -DCMAKE_BUILD_TYPE=Release
        BUILD_COMMAND "${CMAKE_COMMAND}" --build <BINARY_DIR>
        BUILD_BYPRODUCTS "${ZQ_WEB_SITE}/index.html"
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        EXCLUDE_FROM_ALL ${exclude_from_all}
        USES_TERMINAL_BUILD TRUE)
endif()
