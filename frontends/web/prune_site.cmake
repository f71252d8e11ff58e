# Removes from the site every file that the build no longer makes, so that a build folder from
# before a file was dropped serves and installs only this build's files.
#     cmake -Dsite=DIR -Dkept=NAME|NAME|... -P prune_site.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" kept "${kept}")
file(GLOB present LIST_DIRECTORIES false RELATIVE "${site}" "${site}/*")
foreach(name IN LISTS present)
    if(NOT name IN_LIST kept AND NOT name MATCHES "^\\.")
        file(REMOVE "${site}/${name}")
    endif()
endforeach()
