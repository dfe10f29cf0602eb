# Reading archives for the symbol checks.

# The external symbols of an archive as nm lists them: with mode --defined-only the ones it defines,
# with --undefined-only the ones it leaves to others; `types` is a class of nm's type letters to keep
# ("[A-Za-z]" every one, "[TDBRCG]" what an object defines for good, not a weak copy).
function(ql_archive_symbols archive mode types out)
  execute_process(COMMAND ${NM} -g -P ${mode} ${archive}
                  OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${archive}: ${err}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ \n]+ ${types}" lines "${text}")
  set(names "")
  foreach(l IN LISTS lines)
    string(REGEX REPLACE "^\n?([^ ]+) .$" "\\1" name "${l}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Fails with the rule broken and each breach on a line of its own, when there is any.
function(ql_fail_on_breaches rule breaches)
  if(breaches)
    list(LENGTH breaches n)
    list(JOIN breaches "\n  " text)
    message(FATAL_ERROR "${rule}; ${n} breaches:\n  ${text}")
  endif()
endfunction()
