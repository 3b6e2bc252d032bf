# Parts of the installed JUCE 7.0.5 are compiled from patched copies: each patch beside this file
# mends a cost to the audio thread (an allocation on it, or page faults after a fork), a write
# past the end of a buffer, silence where a host lays out its buses otherwise than the plug-in,
# a host ended by an X error on the plug-in's own display (or left calling into the handler of a
# plug-in it has unloaded), a cost to the program at rest or while it plays (a window's timer
# running beside the program's own tick), a device that other programs could reconfigure (JACK
# connections), a program ended or held for minutes by a document from outside (XML entities
# expanded without bound, nesting that overflows the stack, values and trees read in quadratic
# time or unbounded memory), a host told that a refused state was taken (after reading all of it,
# however large), or a plug-in whose events stop when one of the views that share a host's run
# loop closes.
# A patch must apply exactly (no fuzz), so a JUCE whose files have changed stops the
# configuration instead of building something unchecked.

find_program(GALDREN_PATCH_PROGRAM patch REQUIRED)

# Copies `paths` (files or module folders, relative to the JUCE modules folder) into
# `destination`, applies `patch_files` (a list of diffs with a/ and b/ prefixes relative to the
# modules folder, in order) and leaves unchanged files untouched, so a second configuration
# rebuilds nothing.
function(galdren_patch_juce patch_files destination)
    get_target_property(modules juce_core INTERFACE_JUCE_MODULE_PATH)
    list(GET patch_files 0 first_patch)
    get_filename_component(patch_name "${first_patch}" NAME_WE)
    set(work "${CMAKE_CURRENT_BINARY_DIR}/juce-patch-work/${patch_name}")
    file(REMOVE_RECURSE "${work}")

    foreach(path IN LISTS ARGN)
        get_filename_component(parent "${work}/${path}" DIRECTORY)
        file(COPY "${modules}/${path}" DESTINATION "${parent}")
    endforeach()

    foreach(patch_file IN LISTS patch_files)
        execute_process(
            COMMAND "${GALDREN_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch -i "${patch_file}"
            WORKING_DIRECTORY "${work}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch_file} does not apply to the JUCE in ${modules}; "
                                "the installed JUCE has changed, check the patch against it.\n${output}")
        endif()

        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
    endforeach()

    file(GLOB_RECURSE patched RELATIVE "${work}" "${work}/*")

    foreach(file IN LISTS patched)
        get_filename_component(parent "${destination}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(COPY_FILE "${work}/${file}" "${destination}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
endfunction()
