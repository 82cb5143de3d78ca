# Run at build time: writes one source that compiles a batch of a test program's test files as one.
#   -D OUT=<generated .cpp> -D SOURCES=<test.cpp|test.cpp|...>
#
# Each file's head stays at file scope, as it is: its lines up to its last #include, and on to the close of
# the #if groups and extern "C" { } blocks still open there. The rest of the file goes into a namespace of
# its own, so that the helpers of two files (anonymous namespaces and statics named alike: kRed, a fixture)
# stay apart as they are in files compiled alone, and the macros it defines end with it. #line directives
# keep every diagnostic, debug line and sanitizer report on the test file's own lines.
#
# The file is read as the preprocessor reads it: a directive however spelled (# include, indented), the
# lines of an #if 0 group as none, a "#include" in a comment or a string as no include, a UTF-8 byte-order
# mark as no code (it is dropped: anywhere but at the start of a file it would be a stray character).
#
# A test file is written as a file compiled alone, except that it must not
#   - hold anything before its last #include but #include, #pragma, #error and #warning lines, the #if groups
#     and extern "C" { } blocks around them, #if 0 groups, comments and blank lines: code there would stand
#     among the other files' code at file scope, and a macro defined for a header does not reach it when an
#     earlier file of the batch included it already. So a file's includes come first, all of them;
#   - #include a file within the code's braces (a table's rows): what it holds would be read inside the
#     file's namespace, from the batch's folder rather than the file's;
#   - open a named namespace at file scope after its includes: it would be a new one inside the file's own.
# The generation stops at each, naming the file and the line, what is wrong and what to change. A test file
# that has to be written otherwise is named in cmake/UnityTestAlone.cmake, and compiles alone in its program
# (vantor_unity_tests in VantorTargets.cmake).
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" sources "${SOURCES}")

# Stops the generation at line <number> of the file, quoting the line (quoted) and saying why.
function(refuse number)
  message(FATAL_ERROR "${source}:${number}: \"${quoted}\" " ${ARGN} "; or keep the file out of the "
    "batches: name it in cmake/UnityTestAlone.cmake, and it compiles alone in its program")
endfunction()

# Reads `line` on from the state the lines before it left (within a /* */ comment, within a raw
# string that `raw_end` ends, the code since the last brace in `statement`): `code` is the line without its
# comments and with a raw string's lines as an empty string, `braces` the braces it opens and closes, in
# order: "e" for the { of an extern "C" block, "c" for any other, "}".
macro(read_line)
  set(code "")
  set(braces "")
  set(unread "${line}")
  if(NOT raw_end STREQUAL "")
    set(code "\"\"")
  endif()
  while(NOT unread STREQUAL "")
    set(close -1)
    if(NOT raw_end STREQUAL "")
      string(FIND "${unread}" "${raw_end}" close)
      string(LENGTH "${raw_end}" skip)
    elseif(comment)
      string(FIND "${unread}" "*/" close)
      set(skip 2)
    else()
      set(skip -1)
    endif()
    if(skip GREATER -1)
      if(close EQUAL -1)
        break()
      endif()
      math(EXPR close "${close} + ${skip}")
      string(SUBSTRING "${unread}" ${close} -1 unread)
      set(raw_end "")
      set(comment FALSE)
      continue()
    endif()
    if(unread MATCHES "^[^\"'/{}]+")
      string(APPEND code "${CMAKE_MATCH_0}")
      string(APPEND statement "${CMAKE_MATCH_0}")
      string(LENGTH "${CMAKE_MATCH_0}" skip)
      string(SUBSTRING "${unread}" ${skip} -1 unread)
      if(unread STREQUAL "")
        break()
      endif()
    endif()
    # The token the line goes on with, and what of it `code` shows: all but a comment's or a raw string's
    # text.
    set(shown "")
    if(unread MATCHES "^//")
      break()
    elseif(unread MATCHES "^/\\*")
      set(comment TRUE)
      set(token "/*")
      set(shown " ")
    elseif(code MATCHES "(^|[^A-Za-z0-9_])(u8|u|U|L)?R$" AND unread MATCHES "^\"([^ ()\\\\\t]*)\\(")
      # A raw string, which ends at )delimiter", on this line or a later one.
      set(raw_end ")${CMAKE_MATCH_1}\"")
      set(token "${CMAKE_MATCH_0}")
      set(shown "\"\"")
    elseif(code MATCHES "(^|[^A-Za-z0-9_.])[0-9][0-9A-Za-z_.']*$" AND unread MATCHES "^'")
      # A digit separator (1'000).
      set(token "'")
    elseif(unread MATCHES "^\"([^\"\\\\]|\\\\.)*\"")
      set(token "${CMAKE_MATCH_0}")
    elseif(unread MATCHES "^'([^'\\\\]|\\\\.)*'")
      set(token "${CMAKE_MATCH_0}")
    elseif(unread MATCHES "^[\"']")
      # A quote that does not close on its line (in an #error's text, say): the rest of the line is its.
      set(token "${unread}")
    elseif(unread MATCHES "^{")
      if(statement MATCHES "(^|[^A-Za-z0-9_])extern[ \t]*\"C\"[ \t]*$")
        string(APPEND braces "e")
      else()
        string(APPEND braces "c")
      endif()
      set(token "{")
      set(statement "")
    elseif(unread MATCHES "^}")
      string(APPEND braces "}")
      set(token "}")
      set(statement "")
    else()
      set(token "/")
    endif()
    if(shown STREQUAL "")
      set(shown "${token}")
    endif()
    string(APPEND code "${shown}")
    if(NOT token MATCHES "^[{}]$")
      string(APPEND statement "${shown}")
    endif()
    string(LENGTH "${token}" skip)
    string(SUBSTRING "${unread}" ${skip} -1 unread)
  endwhile()
  string(APPEND statement " ")
  string(STRIP "${code}" code)
endmacro()

string(ASCII 1 backslash)
set(text "// Generated by cmake/UnityTestSources.cmake from the files named below; edits are lost.\n")
set(index 0)
foreach(source IN LISTS sources)
  file(READ "${source}" whole)
  string(SUBSTRING "${whole}" 0 3 mark)
  string(HEX "${mark}" mark)
  if(mark STREQUAL "efbbbf")
    string(SUBSTRING "${whole}" 3 -1 whole)
  endif()
  if(NOT whole MATCHES "\n$")
    string(APPEND whole "\n")
  endif()
  get_filename_component(dir "${source}" DIRECTORY)

  # The file line by line, split on a copy in which each character a CMake list gives a meaning to is
  # replaced by an inert one; each line is then read from the file itself.
  string(REPLACE "\\" "${backslash}" masked "${whole}")
  string(REPLACE ";" "," masked "${masked}")
  string(REPLACE "[" "(" masked "${masked}")
  string(REPLACE "]" ")" masked "${masked}")
  string(REPLACE "\n" ";" lines "${masked}")

  set(number 0)
  set(offset 0)
  set(comment FALSE)     # within /* */
  set(raw_end "")        # within a raw string, which this ends
  set(statement "")
  set(continued FALSE)   # on a directive's continuation line
  set(conditions 0)      # #if groups open
  set(dead 0)            # #if groups open within an #if 0 group, that one included
  set(blocks 0)          # extern "C" blocks open
  set(brace FALSE)       # extern "C" seen, its { to come
  set(opened "")         # the braces open, as read_line gives them
  set(in_head TRUE)      # no code read yet
  set(included 0)        # the line of the head's last #include
  set(pending FALSE)     # that #include's groups and blocks still open
  set(split 0)
  set(defines "")        # the macros the code defines
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(LENGTH "${line}" length)
    string(SUBSTRING "${whole}" ${offset} ${length} quoted)
    set(start ${offset})
    math(EXPR offset "${offset} + ${length} + 1")
    string(REGEX REPLACE "\r$" "" line "${quoted}")
    set(in_raw FALSE)
    if(NOT raw_end STREQUAL "")
      set(in_raw TRUE)
    endif()
    set(kept_statement "${statement}")
    read_line()

    set(directive "")      # the directive's name, on a directive's line
    set(ends_head FALSE)
    if(continued)
      if(NOT line MATCHES "\\\\[ \t]*$")
        set(continued FALSE)
      endif()
    elseif(NOT in_raw AND code MATCHES "^#[ \t]*([a-z_]*)")
      set(directive "#${CMAKE_MATCH_1}")
      set(statement "${kept_statement}")
      if(line MATCHES "\\\\[ \t]*$")
        set(continued TRUE)
      endif()
      if(directive MATCHES "^#if(n?def)?$")
        math(EXPR conditions "${conditions} + 1")
        if(dead GREATER 0 OR code MATCHES "^#[ \t]*if[ \t]+0$")
          math(EXPR dead "${dead} + 1")
        endif()
      elseif(directive MATCHES "^#(elif|else)$")
        if(dead EQUAL 1)
          set(dead 0)
        endif()
      elseif(directive STREQUAL "#endif")
        math(EXPR conditions "${conditions} - 1")
        if(dead GREATER 0)
          math(EXPR dead "${dead} - 1")
        endif()
      elseif(NOT in_head OR dead GREATER 0)
      elseif(directive STREQUAL "#include")
        set(included ${number})
        set(included_quoted "${quoted}")
        set(pending TRUE)
      elseif(NOT directive MATCHES "^#(pragma|error|warning|)$")
        set(ends_head TRUE)
      endif()
    elseif(NOT code STREQUAL "" AND dead EQUAL 0)
      if(NOT in_head)
      elseif(code MATCHES "^extern[ \t]+\"C\"[ \t]*{$" OR (brace AND code STREQUAL "{"))
        math(EXPR blocks "${blocks} + 1")
        set(brace FALSE)
      elseif(code MATCHES "^extern[ \t]+\"C\"$")
        set(brace TRUE)
      elseif(blocks GREATER 0 AND code STREQUAL "}")
        math(EXPR blocks "${blocks} - 1")
      else()
        set(ends_head TRUE)
      endif()
      string(REGEX MATCHALL "." braces "${braces}")
      foreach(one IN LISTS braces)
        if(one STREQUAL "}")
          string(REGEX REPLACE ".$" "" opened "${opened}")
        else()
          string(APPEND opened "${one}")
        endif()
      endforeach()
    endif()

    if(ends_head)
      if(pending)
        refuse(${number} "stands in the #if group or extern \"C\" block that holds the file's #include on "
          "line ${included}: in a batch that group stays at file scope, ahead of the file's code, which goes "
          "into a namespace of its own. Close the group or block right after the includes, and put this "
          "after it")
      endif()
      set(in_head FALSE)
      set(first ${number})
      set(first_quoted "${quoted}")
      set(first_directive "${directive}")
      # The code is read on only for an #include or a #define it may hold.
      string(SUBSTRING "${whole}" ${start} -1 rest)
      if(NOT "\n${rest}" MATCHES "\n[ \t]*#[ \t]*(include|define)")
        break()
      endif()
    endif()
    if(in_head)
      if(pending AND conditions EQUAL 0 AND blocks EQUAL 0 AND NOT brace AND NOT comment AND NOT continued)
        set(split ${offset})
        set(pending FALSE)
      endif()
    elseif(dead GREATER 0)
    elseif(directive STREQUAL "#define" AND code MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND defines "${CMAKE_MATCH_1}")
    elseif(directive STREQUAL "#include" AND opened MATCHES "c")
      refuse(${number} "includes a file within the code's braces: in a batch the file's code goes into a "
        "namespace of its own and is compiled from the batch's folder, so a quoted name is not looked up "
        "beside the file and what the included file holds is read inside that namespace. Write what it "
        "holds into the file")
    elseif(directive STREQUAL "#include")
      # An #include at file scope after the code starts.
      set(quoted "${first_quoted}")
      if(first_directive MATCHES "^#(define|undef)$")
        refuse(${first} "sets a macro before the file's #include on line ${number}: in a batch, a header "
          "that an earlier file of the batch included is not read again, so it would not see the macro. Set "
          "it after the includes if no header needs it")
      elseif(NOT first_directive STREQUAL "")
        refuse(${first} "comes before the file's #include on line ${number}: in a batch, a file's includes "
          "stay at file scope ahead of all else, and its other lines go into a namespace of its own. Move "
          "the directive after the includes")
      else()
        refuse(${first} "is code before the file's #include on line ${number}: in a batch, a file's "
          "includes stay at file scope ahead of its code, which goes into a namespace of its own, and a "
          "macro set in that code does not reach a header that an earlier file of the batch included. "
          "Move the #include lines up to the file's first ones")
      endif()
    endif()
  endforeach()
  if(in_head AND pending)
    set(quoted "${included_quoted}")
    refuse(${included} "stands in an #if group or extern \"C\" block that does not close before the file "
      "ends")
  endif()

  string(SUBSTRING "${whole}" 0 ${split} head)
  string(SUBSTRING "${whole}" ${split} -1 body)

  # A quoted include is looked up beside the file that names it; this file is elsewhere.
  string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"" includes "${head}")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^(#[ \t]*include[ \t]*)\"([^\"]+)\"$" "\\2" name "${include}")
    if(EXISTS "${dir}/${name}")
      string(REGEX REPLACE "\"[^\"]+\"$" "\"${dir}/${name}\"" rewritten "${include}")
      string(REPLACE "${include}" "${rewritten}" head "${head}")
    endif()
  endforeach()

  # Inside the file's namespace, such a namespace would be a new one (vantor_unity_file_N::name), not the one
  # the code under test lives in.
  if("\n${body}" MATCHES "\n(namespace [A-Za-z_][A-Za-z0-9_:]* {)")
    set(quoted "${CMAKE_MATCH_1}")
    string(FIND "\n${body}" "\n${quoted}" at)
    string(SUBSTRING "${whole}" 0 ${split} before)
    string(SUBSTRING "${body}" 0 ${at} within)
    string(REGEX MATCHALL "\n" newlines "${before}${within}\n")
    list(LENGTH newlines at)
    refuse(${at} "opens a named namespace at file scope after the includes: in a batch the file's code goes "
      "into a namespace of its own, inside which this would be a new namespace, not the one the code under "
      "test lives in. Use its names qualified or by a using-directive")
  endif()

  string(REGEX MATCHALL "\n" head_lines "${head}")
  list(LENGTH head_lines head_count)
  math(EXPR body_line "${head_count} + 1")

  # The macros the code defines, undefined where the file ends.
  set(undefs "")
  foreach(macro IN LISTS defines)
    string(APPEND undefs "#undef ${macro}\n")
  endforeach()

  string(APPEND text
    "#line 1 \"${source}\"\n${head}"
    "namespace vantor_unity_file_${index} {\n"
    "#line ${body_line} \"${source}\"\n${body}\n"
    "}  // namespace vantor_unity_file_${index}\n${undefs}")
  math(EXPR index "${index} + 1")
endforeach()

# Rewritten only when it changes, so that a re-run after an unrelated edit compiles nothing again.
if(EXISTS "${OUT}")
  file(READ "${OUT}" previous)
  if(previous STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
